/*
 * Supplies a circle centred on the collider's offset, with its radius not yet scaled by the
 * object; setRadius stores the value as given and reports it through shapeChanged.
 */
#include "engine/physics/circle_collider.h"

#include "engine/core/reflect.h"

namespace eng {

void CircleCollider::setRadius(float r) {
    radius_ = r;
    shapeChanged();
}

void CircleCollider::localShapes(std::vector<ColliderShape>& out) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Circle;
    s.centre = offset();
    s.radius = radius_;
    out.push_back(std::move(s));
}

void CircleCollider::reflect() {
    auto b = registry().component<CircleCollider>("CircleCollider");
    b.field("radius", &CircleCollider::radius_);
    reflectCommon(b);
}

}  // namespace eng
