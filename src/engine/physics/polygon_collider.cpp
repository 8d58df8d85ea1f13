/*
 * Keeps a polygon outline and hands it to physics as one Polygon shape moved by the collider's
 * offset, calling shapeChanged() when the outline is replaced.
 */
#include "engine/physics/polygon_collider.h"

#include "engine/core/reflect.h"

namespace eng {

void PolygonCollider::setPoints(std::vector<Vec2> pts) {
    points_ = std::move(pts);
    shapeChanged();
}

void PolygonCollider::localShapes(std::vector<ColliderShape>& out) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Polygon;
    const Vec2 o = offset();
    s.points.reserve(points_.size());
    // The offset goes into the copy only, so points() still returns the outline as given.
    for (Vec2 p : points_) s.points.push_back(p + o);
    out.push_back(std::move(s));
}

void PolygonCollider::reflect() {
    auto b = registry().component<PolygonCollider>("PolygonCollider");
    b.field("points", &PolygonCollider::points_);
    reflectCommon(b);
}

}  // namespace eng
