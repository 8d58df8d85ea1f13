#include <algorithm>
#include <cmath>

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

using namespace physics_detail;

// ---- poses -------------------------------------------------------------------------------

const Frame& PhysicsWorld::Impl::parentFrame(const GameObject& parent) {
    if (memoObj == &parent) return memo;
    const Transform& t = parent.transform();
    memo.pos = t.position().xy();
    memo.rot = t.rotation();
    memo.scale = t.lossyScale();
    // The same arithmetic as Transform, so that poses read here equal the ones game code reads.
    float r = memo.rot * kDeg2Rad;
    memo.c = std::cos(r);
    memo.s = std::sin(r);
    memoObj = &parent;
    return memo;
}

void PhysicsWorld::Impl::worldPose(const GameObject& o, Vec2& pos, float& rot, Vec3& scale) {
    const Transform& t = o.transform();
    Vec3 lp = t.localPosition();
    Vec3 ls = t.localScale();
    const GameObject* p = o.parent();
    if (!p) {
        pos = lp.xy();
        rot = t.localRotation();
        scale = ls;
        return;
    }
    const Frame& f = parentFrame(*p);
    Vec2 sc{lp.x * f.scale.x, lp.y * f.scale.y};
    pos = {f.pos.x + (sc.x * f.c - sc.y * f.s), f.pos.y + (sc.x * f.s + sc.y * f.c)};
    rot = f.rot + t.localRotation();
    scale = {f.scale.x * ls.x, f.scale.y * ls.y, f.scale.z * ls.z};
}

void PhysicsWorld::Impl::preStep(float dt) {
    memoObj = nullptr;
    needSweep = false;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        Vec2 pos;
        float rot;
        Vec3 sc;
        worldPose(*b.object, pos, rot, sc);
        if (!(sc == b.scale)) {
            // Shapes follow the object's scale (a character flips its x scale to turn round).
            b.scale = sc;
            for (ColliderRec* r : b.colliders) {
                destroyFixtures(*r);
                buildFixtures(*r);
            }
            applyMass(b);
            updateExtent(b);
        }
        for (ColliderRec* r : b.colliders) {
            int layer = std::clamp(r->collider->gameObject().layer, 0, 31);
            if (layer != r->layer) {
                r->layer = layer;
                for (b2Fixture* f : r->fixtures) f->Refilter();
            }
        }
        b2Body* body = b.body;
        if (pos == b.pos && rot == b.rot) {
            if (b.driven) {
                body->SetLinearVelocity({0, 0});
                body->SetAngularVelocity(0);
                b.driven = false;
            }
            continue;
        }
        // Game code moved the object: move the body to it.
        const b2Vec2 target = toB2(pos);
        const float angle = rot * kDeg2Rad;
        if (body->GetType() == b2_staticBody && !b.rb) {
            // A bodiless collider that moves (a sliding pin) becomes kinematic so that it pushes.
            body->SetType(b2_kinematicBody);
            b.autoKinematic = true;
        }
        bool followed = false;
        if (body->GetType() == b2_kinematicBody && dt > 0) {
            b2Vec2 d = target - body->GetPosition();
            float da = angle - body->GetAngle();
            if (d.Length() <= kTeleportDistance * kMetresPerUnit && std::fabs(da) < kPi) {
                body->SetLinearVelocity((1.0f / dt) * d);
                body->SetAngularVelocity(da / dt);
                body->SetAwake(true);
                b.driven = true;
                followed = true;
                if (d.Length() > kSweepFraction * (b.minExtent + minDynamicExtent)) needSweep = true;
            }
        }
        if (!followed) {
            body->SetTransform(target, angle);
            body->SetAwake(true);
            if (b.driven) {
                body->SetLinearVelocity({0, 0});
                body->SetAngularVelocity(0);
                b.driven = false;
            }
        }
        b.pos = pos;
        b.rot = rot;
    }
}

void PhysicsWorld::Impl::postStep() {
    memoObj = nullptr;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        if (!b.rb || b.driven) continue;
        b2Body* body = b.body;
        if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
        Vec2 wp = fromB2(body->GetPosition());
        float wr = body->GetAngle() * kRad2Deg;
        if (wp == b.pos && wr == b.rot) continue;
        GameObject& o = *b.object;
        Transform& t = o.transform();
        const float z = t.localPosition().z;
        if (const GameObject* p = o.parent()) {
            const Frame& f = parentFrame(*p);
            Vec2 d = wp - f.pos;
            Vec2 l{d.x * f.c + d.y * f.s, -d.x * f.s + d.y * f.c};
            t.setLocalPosition({f.scale.x != 0 ? l.x / f.scale.x : 0, f.scale.y != 0 ? l.y / f.scale.y : 0, z});
            t.setLocalRotation(wr - f.rot);
        } else {
            t.setLocalPosition({wp.x, wp.y, z});
            t.setLocalRotation(wr);
        }
        if (o.childCount() > 0) memoObj = nullptr;
        Vec3 sc;
        // Remember the pose as the next read will compute it, so rounding is not taken for a move.
        worldPose(o, b.pos, b.rot, sc);
    }
}

void PhysicsWorld::Impl::guardFastBodies(float dt) {
    // A body that could pass through a thin static part within this step. Box2D's swept
    // collision would catch it, but in a deep pile of particles on static ground it costs
    // many times the step itself; instead the body is slowed so that it ends this step
    // just inside the surface its centre is heading for, and the ordinary contact takes over.
    struct Ray : b2RayCastCallback {
        const Impl* w;
        const b2Body* self;
        int layer;
        float fraction = 1;
        bool hit = false;
        float ReportFixture(b2Fixture* f, const b2Vec2&, const b2Vec2&, float frac) override {
            const b2Body* other = f->GetBody();
            if (f->IsSensor() || other == self || other->GetType() == b2_dynamicBody) return -1;
            const ColliderRec* r = recOf(f);
            if (!r || !((w->settings.collides[layer] >> r->layer) & 1u)) return -1;
            hit = true;
            fraction = frac;
            return frac;
        }
    };
    const b2Vec2 g = world.GetGravity();
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        if (!b.rb) continue;
        b2Body* body = b.body;
        const b2BodyType type = body->GetType();
        if (type == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
        const b2Vec2 v = body->GetLinearVelocity();
        if (type == b2_kinematicBody) {
            // Kinematic bodies are swept against dynamic ones; rare and cheap enough.
            if (!b.driven && v.Length() * dt > kSweepFraction * (b.minExtent + minDynamicExtent)) needSweep = true;
            continue;
        }
        const b2Vec2 reachV = v + (dt * body->GetGravityScale()) * g;
        const b2Vec2 disp = dt * reachV;
        const float len = disp.Length();
        if (len <= kSweepFraction * b.minExtent) continue;
        if (body->IsBullet()) {
            needSweep = true;
            continue;
        }
        const ColliderRec* solid = nullptr;
        for (const ColliderRec* r : b.colliders)
            if (!r->sensor && !r->fixtures.empty()) {
                solid = r;
                break;
            }
        if (!solid) continue;
        Ray ray;
        ray.w = this;
        ray.self = body;
        ray.layer = solid->layer;
        const b2Vec2 c = body->GetWorldCenter();
        // Far from the origin a short step rounds away; there is then nothing to guard.
        if (!((c + disp - c).Length() >= kMinRayMetres)) continue;
        world.RayCast(&ray, c, c + disp);
        if (!ray.hit) continue;
        const float travel = std::max(0.0f, ray.fraction * len - kStopShort * b.minExtent);
        const float s = travel / len;
        // Box2D adds gravity before moving: choose v' so that (v' + g dt) dt = s * disp.
        body->SetLinearVelocity(s * reachV - (dt * body->GetGravityScale()) * g);
    }
}

}  // namespace eng
