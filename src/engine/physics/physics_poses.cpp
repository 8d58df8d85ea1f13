#include <algorithm>
#include <cmath>

#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

using namespace physics_detail;

namespace {

// The body's first solid collider (its layer is the body's for the guards), or nullptr.
const ColliderRec* solidOf(const BodyRec& b) {
    for (const ColliderRec* r : b.colliders)
        if (!r->sensor && !r->fixtures.empty()) return r;
    return nullptr;
}

// Would the ordinary contact push a centre that ends at c (metres), having come in through
// the side facing `entry`, out on the far side? A line has no inside: any crossing is on its
// far side. A polygon or a circle pushes a centre inside it out through its nearest side, so
// a shallow entry goes back the way it came and only a deep one (or a centre that passed
// right through) is lost.
bool endsOnTheFarSide(const b2Fixture& f, b2Vec2 c, b2Vec2 entry) {
    const b2Transform& xf = f.GetBody()->GetTransform();
    const b2Shape& shape = *f.GetShape();
    switch (shape.GetType()) {
        case b2Shape::e_polygon: {
            const auto& ps = static_cast<const b2PolygonShape&>(shape);
            const b2Vec2 lc = b2MulT(xf, c);
            int nearest = 0;
            float most = -b2_maxFloat;
            for (int32 i = 0; i < ps.m_count; ++i) {
                const float sep = b2Dot(ps.m_normals[i], lc - ps.m_vertices[i]);
                if (sep > most) {
                    most = sep;
                    nearest = i;
                }
            }
            if (most > 0) return true;  // through and out again
            return b2Dot(b2Mul(xf.q, ps.m_normals[nearest]), entry) < 0.99f;
        }
        case b2Shape::e_circle: {
            const auto& cs = static_cast<const b2CircleShape&>(shape);
            const b2Vec2 out = c - b2Mul(xf, cs.m_p);
            if (out.LengthSquared() > cs.m_radius * cs.m_radius) return true;
            return b2Dot(out, entry) <= 0;
        }
        default:
            return true;
    }
}

}  // namespace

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
            int layer = std::clamp(r->obj->layer, 0, 31);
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
            if (body->GetType() != b2_dynamicBody) moveSurfaces(b);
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
    caughtLastStep = 0;
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        b2Body* body = b.body;
        if (body->GetType() == b2_kinematicBody) moveSurfaces(b);
        if (!b.rb || b.driven) continue;
        if (body->GetType() == b2_staticBody || !body->IsAwake() || !body->IsEnabled()) continue;
        if (body->GetType() == b2_dynamicBody && !body->IsBullet()) keepOnItsSide(b);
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

void PhysicsWorld::Impl::keepOnItsSide(BodyRec& b) {
    // The guard before the step sees only a body's own velocity. Within the step the solver
    // can give it more (a faster particle behind it, a pile pushing it against a wall), and
    // a body that then travels further than its thinnest part ends on the far side of a thin
    // static surface it never touched. Its centre's path shows the crossing: the body goes
    // back along that path to just inside the surface, and loses its speed into it.
    b2Body* body = b.body;
    const b2Vec2 c0 = b.centreBefore;
    const b2Vec2 c1 = body->GetWorldCenter();
    const b2Vec2 d = c1 - c0;
    const float reach = kSweepFraction * b.minExtent;
    if (b2Dot(d, d) <= reach * reach) return;
    const ColliderRec* solid = solidOf(b);
    if (!solid) return;
    const LayerMask meets = settings.collides[solid->layer];
    // Kinematic parts moved during the step too: the path in the world says nothing about them.
    const SurfaceTree::Hit ray = surfaces.cast(c0, c1, [meets](const b2Fixture& f) {
        const ColliderRec* r = recOf(&f);
        return r && f.GetBody()->GetType() == b2_staticBody && ((meets >> r->layer) & 1u);
    });
    if (!ray || !endsOnTheFarSide(*ray.fixture, c1, ray.normal)) return;
    const b2Vec2 hit = c0 + ray.fraction * d;
    // On the path between its start and the surface: nothing static lies there. Its centre
    // ends at most kStopShort of its thinnest part from the surface, so it overlaps it and the
    // next step's contact holds it.
    const float away = b2Dot(c0 - hit, ray.normal);
    const float keep = kStopShort * b.minExtent;
    const float t = away > keep ? keep / away : 1.0f;
    const b2Vec2 back = hit + t * (c0 - hit);
    body->SetTransform(body->GetPosition() + (back - c1), body->GetAngle());
    b2Vec2 v = body->GetLinearVelocity();
    const float into = b2Dot(v, ray.normal);
    if (into < 0) body->SetLinearVelocity(v - into * ray.normal);
    ++caughtLastStep;
}

void PhysicsWorld::Impl::guardFastBodies(float dt) {
    // A body that could pass through a thin static part within this step. Box2D's swept
    // collision would catch it, but in a deep pile of particles on static ground it costs
    // many times the step itself; instead the body is slowed so that it ends this step
    // just inside the surface its centre is heading for, and the ordinary contact takes over.
    const b2Vec2 g = world.GetGravity();
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& b = *bodies[i];
        if (!b.rb) continue;
        b2Body* body = b.body;
        const b2BodyType type = body->GetType();
        if (type == b2_dynamicBody) b.centreBefore = body->GetWorldCenter();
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
        const ColliderRec* solid = solidOf(b);
        if (!solid) continue;
        const LayerMask meets = settings.collides[solid->layer];
        const b2Vec2 c = body->GetWorldCenter();
        // Far from the origin a short step rounds away; there is then nothing to guard.
        if (!((c + disp - c).Length() >= kMinRayMetres)) continue;
        const SurfaceTree::Hit ray = surfaces.cast(c, c + disp, [meets](const b2Fixture& f) {
            const ColliderRec* r = recOf(&f);
            return r && ((meets >> r->layer) & 1u);
        });
        if (!ray) continue;
        const float travel = std::max(0.0f, ray.fraction * len - kStopShort * b.minExtent);
        const float s = travel / len;
        // Box2D adds gravity before moving: choose v' so that (v' + g dt) dt = s * disp.
        body->SetLinearVelocity(s * reachV - (dt * body->GetGravityScale()) * g);
    }
}

}  // namespace eng
