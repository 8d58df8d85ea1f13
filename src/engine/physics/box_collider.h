#pragma once
#include "engine/physics/collider.h"

namespace eng {

// An axis-aligned box in its object's space (rotating with the object).
class BoxCollider : public Collider {
public:
    BoxCollider() = default;
    explicit BoxCollider(Vec2 size, const ColliderDef& d = {}) : Collider(d), size_(size) {}

    /// Full width and height in local units.
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);

    void localShapes(std::vector<ColliderShape>& out) const override;
    static void reflect();

private:
    Vec2 size_{1, 1};
};

}  // namespace eng
