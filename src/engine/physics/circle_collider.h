#pragma once
#include "engine/physics/collider.h"

namespace eng {

// A circle; a non-uniform object scale uses the larger of |x| and |y|.
class CircleCollider : public Collider {
public:
    CircleCollider() = default;
    explicit CircleCollider(float radius, const ColliderDef& d = {}) : Collider(d), radius_(radius) {}

    float radius() const { return radius_; }
    void setRadius(float r);

    void localShapes(std::vector<ColliderShape>& out) const override;
    static void reflect();

private:
    float radius_ = 0.5f;
};

}  // namespace eng
