/*
 * Answers point, ray and line queries against the Box2D world, with both raycast forms and
 * linecast going through Impl::cast and overlapPoint going straight to insideHit. A cast syncs the
 * world, asks insideHit whether the origin already lies in a collider, and traces a ray only if it
 * does not. Both paths filter fixtures through sees, so layers and triggers count the same for
 * each.
 */
#include <algorithm>
#include <cmath>

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

using namespace physics_detail;

// ---- casts -------------------------------------------------------------------------------

bool PhysicsWorld::Impl::sees(const b2Fixture* f, LayerMask mask) const {
    const ColliderRec* r = recOf(f);
    if (!r || !r->collider) return false;
    // The object's layer as it is now (the filter learns of changes at the next step).
    const int layer = r->obj->layer;
    // The range test comes before the shift, since a shift by a negative or too large amount is
    // undefined; layer 3 passes when the mask has the bit of value 8.
    if (layer < 0 || layer > 31 || !((mask >> layer) & 1u)) return false;
    if (r->sensor && !settings.castsHitTriggers) return false;
    return f->GetBody()->IsEnabled();
}

RaycastHit PhysicsWorld::Impl::insideHit(Vec2 point, LayerMask mask) {
    struct Query : b2QueryCallback {
        const Impl* w;
        LayerMask mask;
        b2Vec2 p;
        b2Fixture* trigger = nullptr;
        b2Fixture* solid = nullptr;
        bool ReportFixture(b2Fixture* f) override {
            // The query reports fixtures whose bounding boxes meet the tiny box, so TestPoint
            // decides whether the point is really inside; returning true keeps the search going.
            if (!w->sees(f, mask) || !f->TestPoint(p)) return true;
            if (f->IsSensor()) {
                trigger = f;
                return false;  // triggers come first; no need to look further
            }
            if (!solid) solid = f;
            return true;
        }
    } q;
    q.w = this;
    q.mask = mask;
    q.p = toB2(point);
    b2AABB box;
    box.lowerBound = q.p - b2Vec2(1e-4f, 1e-4f);
    box.upperBound = q.p + b2Vec2(1e-4f, 1e-4f);
    world.QueryAABB(&q, box);
    b2Fixture* f = q.trigger ? q.trigger : q.solid;
    RaycastHit h;
    if (!f) return h;
    h.collider = recOf(f)->collider;
    h.object = &h.collider->gameObject();
    h.point = point;
    h.distance = 0;
    return h;
}

RaycastHit PhysicsWorld::Impl::cast(Vec2 origin, Vec2 dir, float maxDistance, LayerMask mask) {
    RaycastHit h;
    // A press far off the map (or at infinity) hits nothing; Box2D would assert on it.
    if (!std::isfinite(origin.x) || !std::isfinite(origin.y) || std::fabs(origin.x) > kWorldLimit ||
        std::fabs(origin.y) > kWorldLimit)
        return h;
    owner.sync();
    // Runs before the direction is checked, so a zero direction still finds a collider around the
    // origin, at distance 0 and with the normal left unset.
    h = insideHit(origin, mask);
    if (h) return h;
    const float len = dir.length();
    // Written as negated comparisons so that NaN, which fails a greater-than test, also ends the
    // cast here.
    if (!(len > 1e-9f) || !std::isfinite(len) || !(maxDistance > 0)) return h;
    // Past twice the world box there is nothing left to hit, and the end stays finite.
    maxDistance = std::min(maxDistance, 2 * kWorldLimit);
    const Vec2 d = dir / len;
    const Vec2 end = origin + d * maxDistance;
    const b2Vec2 a = toB2(origin), b = toB2(end);
    if (!((b - a).Length() >= kMinRayMetres)) return h;
    struct Ray : b2RayCastCallback {
        const Impl* w;
        LayerMask mask;
        b2Fixture* best = nullptr;
        b2Vec2 point, normal;
        float fraction = 1;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
            if (!w->sees(f, mask)) return -1;  // look through it
            best = f;
            point = p;
            normal = n;
            fraction = frac;
            // Box2D clips the ray to the returned fraction, so each later report is nearer and the
            // last one kept is the closest.
            return frac;  // only nearer hits from now on
        }
    } ray;
    ray.w = this;
    ray.mask = mask;
    world.RayCast(&ray, a, b);
    if (!ray.best) return h;
    h.collider = recOf(ray.best)->collider;
    h.object = &h.collider->gameObject();
    h.point = fromB2(ray.point);
    h.normal = {ray.normal.x, ray.normal.y};
    // The fraction is measured along the clamped length: 0.25 of a ray with maxDistance 8 gives 2.
    h.distance = ray.fraction * maxDistance;
    return h;
}

RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, LayerMask mask) {
    return impl_->cast(origin, direction, kRayLength, mask);
}
RaycastHit PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float maxDistance, LayerMask mask) {
    return impl_->cast(origin, direction, maxDistance, mask);
}

bool PhysicsWorld::linecast(Vec2 from, Vec2 to, LayerMask mask, RaycastHit* hit) {
    RaycastHit h = impl_->cast(from, to - from, (to - from).length(), mask);
    if (hit) *hit = h;
    return static_cast<bool>(h);
}

Collider* PhysicsWorld::overlapPoint(Vec2 point, LayerMask mask) {
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return nullptr;
    sync();
    return impl_->insideHit(point, mask).collider;
}

}  // namespace eng
