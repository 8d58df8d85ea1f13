/*
 * Keeps a list of points and a loop flag, calls shapeChanged() when either is replaced, and hands
 * them out as one chain shape; the offset goes only into the copy, so points() still returns the
 * points as they were set.
 */
#include "engine/physics/edge_collider.h"

#include "engine/core/reflect.h"

namespace eng {

void EdgeCollider::setPoints(std::vector<Vec2> pts) {
    points_ = std::move(pts);
    shapeChanged();
}

void EdgeCollider::setLoop(bool l) {
    loop_ = l;
    shapeChanged();
}

void EdgeCollider::localShapes(std::vector<ColliderShape>& out) const {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Chain;
    s.loop = loop_;
    const Vec2 o = offset();
    s.points.reserve(points_.size());
    for (Vec2 p : points_) s.points.push_back(p + o);
    out.push_back(std::move(s));
}

void EdgeCollider::reflect() {
    auto b = registry().component<EdgeCollider>("EdgeCollider");
    b.field("points", &EdgeCollider::points_).field("loop", &EdgeCollider::loop_);
    reflectCommon(b);
}

}  // namespace eng
