#pragma once
#include "engine/physics/collider.h"

namespace eng {

// A closed polygon, convex or not (concave outlines are cut into triangles inside physics).
// Fewer than three distinct points make no shape.
class PolygonCollider : public Collider {
public:
    PolygonCollider() = default;
    explicit PolygonCollider(std::vector<Vec2> points, const ColliderDef& d = {})
        : Collider(d), points_(std::move(points)) {}

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> pts);

    void localShapes(std::vector<ColliderShape>& out) const override;
    static void reflect();

private:
    std::vector<Vec2> points_;
};

}  // namespace eng
