/*
 * Supplies a box as a four-point polygon centred on the collider's offset; a new size reaches
 * physics through shapeChanged.
 */
#include "engine/physics/box_collider.h"

#include "engine/core/reflect.h"

namespace eng {

void BoxCollider::setSize(Vec2 s) {
    size_ = s;
    shapeChanged();
}

void BoxCollider::localShapes(std::vector<ColliderShape>& out) const {
    const Vec2 h{size_.x * 0.5f, size_.y * 0.5f};
    const Vec2 o = offset();
    ColliderShape s;
    s.kind = ColliderShape::Kind::Polygon;
    // Counter-clockwise from the lower left for a positive size: 2 by 1 at offset 0 starts (-1,
    // -0.5), (1, -0.5).
    s.points = {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}};
    out.push_back(std::move(s));
}

void BoxCollider::reflect() {
    auto b = registry().component<BoxCollider>("BoxCollider");
    b.field("size", &BoxCollider::size_);
    reflectCommon(b);
}

}  // namespace eng
