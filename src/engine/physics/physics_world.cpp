#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "engine/physics/polygon_collider.h"

namespace eng {

using namespace physics_detail;

namespace {

ColliderRec* recOf(const b2Fixture* f) { return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer); }

// Points closer than this (metres) are one point; Box2D welds closer ones and would then
// find a degenerate polygon.
constexpr float kWeld = 0.01f;
constexpr float kMinArea = 1e-5f;  // square metres

float signedArea(const std::vector<b2Vec2>& p) {
    float a = 0;
    for (size_t i = 0, n = p.size(); i < n; ++i) a += b2Cross(p[i], p[(i + 1) % n]);
    return a * 0.5f;
}

void weld(std::vector<b2Vec2>& p, bool closed) {
    std::vector<b2Vec2> out;
    out.reserve(p.size());
    for (auto& v : p)
        if (out.empty() || b2DistanceSquared(out.back(), v) > kWeld * kWeld) out.push_back(v);
    if (closed)
        while (out.size() > 1 && b2DistanceSquared(out.front(), out.back()) <= kWeld * kWeld) out.pop_back();
    p.swap(out);
}

bool isConvex(const std::vector<b2Vec2>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        b2Vec2 e1 = p[(i + 1) % n] - p[i];
        b2Vec2 e2 = p[(i + 2) % n] - p[(i + 1) % n];
        if (b2Cross(e1, e2) < 0) return false;
    }
    return true;
}

bool insideTriangle(b2Vec2 p, b2Vec2 a, b2Vec2 b, b2Vec2 c) {
    return b2Cross(b - a, p - a) >= 0 && b2Cross(c - b, p - b) >= 0 && b2Cross(a - c, p - c) >= 0;
}

// Cuts a counter-clockwise simple polygon into triangles (ear clipping; maps are small).
void triangulate(std::vector<b2Vec2> p, std::vector<std::array<b2Vec2, 3>>& out) {
    int guard = static_cast<int>(p.size() * p.size()) + 8;
    while (p.size() > 3 && guard-- > 0) {
        const size_t n = p.size();
        bool cut = false;
        for (size_t i = 0; i < n; ++i) {
            b2Vec2 a = p[(i + n - 1) % n], b = p[i], c = p[(i + 1) % n];
            if (b2Cross(b - a, c - b) <= 0) continue;  // reflex corner
            bool empty = true;
            for (size_t j = 0; j < n && empty; ++j) {
                if (j == i || j == (i + 1) % n || j == (i + n - 1) % n) continue;
                if (insideTriangle(p[j], a, b, c)) empty = false;
            }
            if (!empty) continue;
            out.push_back({a, b, c});
            p.erase(p.begin() + static_cast<long>(i));
            cut = true;
            break;
        }
        if (!cut) break;  // self-intersecting outline: keep what we have
    }
    if (p.size() == 3) out.push_back({p[0], p[1], p[2]});
}

}  // namespace

// ---- Box2D callbacks: bookkeeping only; no game code runs inside a step. ------------------

namespace physics_detail {
void Listener::BeginContact(b2Contact* c) { w_.contactChanged(c, +1); }
void Listener::EndContact(b2Contact* c) { w_.contactChanged(c, -1); }
bool Filter::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    const ColliderRec* a = recOf(fa);
    const ColliderRec* b = recOf(fb);
    if (!a || !b) return false;
    return (w_.settings.collides[a->layer] >> b->layer) & 1u;
}
}  // namespace physics_detail

// ---- Impl ------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl(Engine& e, PhysicsWorld& o)
    : engine(e), owner(o), world(toB2(settings.gravity)), listener(*this), filter(*this) {
    world.SetContactListener(&listener);
    world.SetContactFilter(&filter);
}

PhysicsWorld::Impl::~Impl() {
    world.SetContactListener(nullptr);
    world.SetContactFilter(nullptr);
    // Components that outlive the module must not reach back into it.
    for (auto& r : colliders)
        if (r->collider && !r->life.expired()) {
            r->collider->rec_ = nullptr;
            r->collider->world_ = nullptr;
        }
    for (auto& b : bodies)
        if (b->rb) {
            b->rb->rec_ = nullptr;
            b->rb->world_ = nullptr;
        }
    for (auto& [rb, life] : pendingBodies)
        if (!life.expired()) rb->world_ = nullptr;
}

ColliderRec& PhysicsWorld::Impl::recFor(Collider& c) {
    if (c.rec_) return *c.rec_;
    auto r = std::make_unique<ColliderRec>();
    r->collider = &c;
    r->obj = &c.gameObject();
    r->life = c.lifeToken();
    r->id = nextId++;
    r->index = colliders.size();
    c.rec_ = r.get();
    c.world_ = &owner;
    colliders.push_back(std::move(r));
    return *c.rec_;
}

void PhysicsWorld::Impl::queue(ColliderRec& r) {
    if (r.queued) return;
    r.queued = true;
    pending.push_back(&r);
}

BodyRec& PhysicsWorld::Impl::bodyFor(GameObject& obj, RigidBody* rb) {
    auto it = bodyOf.find(&obj);
    if (it != bodyOf.end()) {
        if (it->second->rb == rb) return *it->second;
        destroyBody(*it->second, true);
    }
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.object = &obj;
    b.life = obj.lifeToken();
    b.rb = rb;
    memoObj = nullptr;
    worldPose(obj, b.pos, b.rot, b.scale);

    b2BodyDef d;
    d.position = toB2(b.pos);
    d.angle = b.rot * kDeg2Rad;
    if (rb) {
        const BodyDef& def = rb->def();
        d.type = def.bodyType == BodyType::Dynamic ? b2_dynamicBody
                 : def.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
        d.gravityScale = def.gravityScale;
        d.linearDamping = def.linearDamping;
        d.angularDamping = def.angularDamping;
        d.fixedRotation = def.fixedRotation;
        d.bullet = def.bullet;
        d.allowSleep = def.canSleep;
        d.enabled = def.simulated;
        d.linearVelocity = toB2(def.initialVelocity);
        d.angularVelocity = def.initialAngularVelocity * kDeg2Rad;
    } else {
        d.type = b2_staticBody;
    }
    d.userData.pointer = reinterpret_cast<uintptr_t>(&b);
    b.body = world.CreateBody(&d);
    b.index = bodies.size();
    bodyOf[&obj] = &b;
    if (rb) {
        rb->rec_ = &b;
        rb->world_ = &owner;
    }
    bodies.push_back(std::move(rec));
    return b;
}

void PhysicsWorld::Impl::destroyBody(BodyRec& b, bool requeueColliders) {
    for (ColliderRec* r : b.colliders) {
        destroyFixtures(*r);
        r->body = nullptr;
        if (requeueColliders && r->wanted) queue(*r);
    }
    b.colliders.clear();
    if (b.rb) {
        // A body rebuilt later starts with the velocity it had.
        b.rb->BodyDef::initialVelocity = fromB2(b.body->GetLinearVelocity());
        b.rb->BodyDef::initialAngularVelocity = b.body->GetAngularVelocity() * kRad2Deg;
        b.rb->rec_ = nullptr;
    }
    world.DestroyBody(b.body);
    b.body = nullptr;
    bodyOf.erase(b.object);
    size_t i = b.index;
    if (i != bodies.size() - 1) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // frees b
}

void PhysicsWorld::Impl::applyMass(BodyRec& b) {
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    b.body->ResetMassData();
    float m = b.rb->def().mass;
    if (m <= 0) return;
    b2MassData md;
    b.body->GetMassData(&md);
    const float target = m * kMetresPerUnit * kMetresPerUnit;
    const float cc = b2Dot(md.center, md.center);
    float iCentre = md.I - md.mass * cc;
    if (md.mass > 0) {
        iCentre *= target / md.mass;
    } else {
        iCentre = target * 0.1f;  // no shapes: a small disc's worth of inertia
    }
    md.mass = target;
    md.I = iCentre + target * cc;
    b.body->SetMassData(&md);
}

void PhysicsWorld::Impl::updateExtent(BodyRec& b) {
    b.minExtent = 1e30f;
    for (const ColliderRec* r : b.colliders) b.minExtent = std::min(b.minExtent, r->minExtent);
    if (b.body->GetType() == b2_dynamicBody) minDynamicExtent = std::min(minDynamicExtent, b.minExtent);
}

void PhysicsWorld::Impl::attach(ColliderRec& r) {
    Collider& c = *r.collider;
    GameObject& o = c.gameObject();
    GameObject* ownerObj = &o;
    RigidBody* rb = nullptr;
    for (GameObject* p = &o; p; p = p->parent()) {
        RigidBody* b = p->getComponent<RigidBody>();
        if (b && b->isActiveAndEnabled()) {
            ownerObj = p;
            rb = b;
            break;
        }
    }
    BodyRec& b = bodyFor(*ownerObj, rb);
    if (r.body == &b && !r.dirty) return;
    if (r.body && r.body != &b) detach(r);
    if (r.body == &b) {
        destroyFixtures(r);
    } else {
        r.body = &b;
        b.colliders.push_back(&r);
    }
    r.dirty = false;
    buildFixtures(r);
    applyMass(b);
    updateExtent(b);
}

void PhysicsWorld::Impl::detach(ColliderRec& r) {
    BodyRec* b = r.body;
    if (!b) return;
    destroyFixtures(r);
    auto it = std::find(b->colliders.begin(), b->colliders.end(), &r);
    if (it != b->colliders.end()) b->colliders.erase(it);
    r.body = nullptr;
    if (!b->rb && b->colliders.empty()) {
        destroyBody(*b, false);
    } else {
        applyMass(*b);
        updateExtent(*b);
    }
}

void PhysicsWorld::Impl::destroyFixtures(ColliderRec& r) {
    if (!r.body) {
        r.fixtures.clear();
        return;
    }
    for (b2Fixture* f : r.fixtures) r.body->body->DestroyFixture(f);
    r.fixtures.clear();
}

void PhysicsWorld::Impl::buildFixtures(ColliderRec& r) {
    Collider& c = *r.collider;
    GameObject& o = c.gameObject();
    BodyRec& b = *r.body;
    r.layer = std::clamp(o.layer, 0, 31);
    r.sensor = c.isTrigger();

    shapeScratch.clear();
    c.localShapes(shapeScratch);
    const bool same = &o == b.object;
    const Vec3 s = o.transform().lossyScale();
    const b2Transform bodyXf = b.body->GetTransform();
    auto toBody = [&](Vec2 p) -> b2Vec2 {
        if (same) return {p.x * s.x * kMetresPerUnit, p.y * s.y * kMetresPerUnit};
        return b2MulT(bodyXf, toB2(o.transform().transformPoint(p)));
    };

    b2FixtureDef fd;
    fd.friction = c.friction();
    fd.restitution = c.bounciness();
    fd.density = c.density();
    fd.isSensor = r.sensor;
    fd.userData.pointer = reinterpret_cast<uintptr_t>(&r);
    r.minExtent = 1e30f;
    auto add = [&](const b2Shape& shape) {
        fd.shape = &shape;
        r.fixtures.push_back(b.body->CreateFixture(&fd));
        if (r.sensor) return;
        if (shape.GetType() == b2Shape::e_circle) {
            r.minExtent = std::min(r.minExtent, shape.m_radius);
        } else if (shape.GetType() == b2Shape::e_polygon) {
            // The polygon's inner radius: its centroid's distance to the nearest side.
            const auto& ps = static_cast<const b2PolygonShape&>(shape);
            for (int32 i = 0; i < ps.m_count; ++i)
                r.minExtent = std::min(r.minExtent, b2Dot(ps.m_normals[i], ps.m_vertices[i] - ps.m_centroid));
        }
    };

    std::vector<b2Vec2> pts;
    for (const ColliderShape& sh : shapeScratch) {
        switch (sh.kind) {
        case ColliderShape::Kind::Circle: {
            float rad = sh.radius * std::max(std::fabs(s.x), std::fabs(s.y)) * kMetresPerUnit;
            if (!(rad > 1e-4f)) continue;
            b2CircleShape cs;
            cs.m_p = toBody(sh.centre);
            cs.m_radius = rad;
            add(cs);
            break;
        }
        case ColliderShape::Kind::Polygon: {
            pts.clear();
            for (Vec2 p : sh.points) pts.push_back(toBody(p));
            weld(pts, true);
            if (pts.size() < 3) {
                log::warn("collider on '" + o.name + "': a polygon needs three distinct points");
                continue;
            }
            if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());  // a mirrored object
            if (std::fabs(signedArea(pts)) < kMinArea) continue;
            if (pts.size() <= b2_maxPolygonVertices && isConvex(pts)) {
                b2PolygonShape ps;
                ps.Set(pts.data(), static_cast<int32>(pts.size()));
                add(ps);
                break;
            }
            std::vector<std::array<b2Vec2, 3>> tris;
            triangulate(pts, tris);
            for (auto& t : tris) {
                std::vector<b2Vec2> tv(t.begin(), t.end());
                weld(tv, true);
                if (tv.size() != 3 || std::fabs(signedArea(tv)) < kMinArea) continue;
                b2PolygonShape ps;
                ps.Set(tv.data(), 3);
                add(ps);
            }
            break;
        }
        case ColliderShape::Kind::Chain: {
            pts.clear();
            for (Vec2 p : sh.points) pts.push_back(toBody(p));
            weld(pts, sh.loop);
            if (pts.size() < 2) continue;
            const size_t segs = sh.loop && pts.size() > 2 ? pts.size() : pts.size() - 1;
            for (size_t i = 0; i < segs; ++i) {
                b2EdgeShape es;
                es.SetTwoSided(pts[i], pts[(i + 1) % pts.size()]);
                add(es);
            }
            break;
        }
        }
    }
}

void PhysicsWorld::Impl::forget(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    if (r->body) detach(*r);
    r->collider = nullptr;
    r->wanted = false;
    c.rec_ = nullptr;
    c.world_ = nullptr;
    garbage = true;
    flushEnds();
    collectGarbage();
}

void PhysicsWorld::Impl::collectGarbage() {
    if (!garbage || dispatching) return;
    garbage = false;
    for (size_t i = colliders.size(); i-- > 0;) {
        ColliderRec& r = *colliders[i];
        if (r.collider || r.pairCount > 0 || r.queued || r.body) continue;
        if (i != colliders.size() - 1) {
            std::swap(colliders[i], colliders.back());
            colliders[i]->index = i;
        }
        colliders.pop_back();
    }
}

void PhysicsWorld::Impl::refilterAll() {
    for (auto& r : colliders)
        for (b2Fixture* f : r->fixtures) f->Refilter();
}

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
            // Shapes follow the object's scale (the hero flips his x scale to turn round).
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
        world.RayCast(&ray, c, c + disp);
        if (!ray.hit) continue;
        const float travel = std::max(0.0f, ray.fraction * len - kStopShort * b.minExtent);
        const float s = travel / len;
        // Box2D adds gravity before moving: choose v' so that (v' + g dt) dt = s * disp.
        body->SetLinearVelocity(s * reachV - (dt * body->GetGravityScale()) * g);
    }
}

// ---- contacts ------------------------------------------------------------------------------

int PhysicsWorld::Impl::pairIndex(ColliderRec* a, ColliderRec* b) {
    if (a->id > b->id) std::swap(a, b);
    const std::uint64_t key = (static_cast<std::uint64_t>(a->id) << 32) | b->id;
    if (int found = pairOf.find(key); found >= 0) return found;
    int idx;
    if (!freePairs.empty()) {
        idx = freePairs.back();
        freePairs.pop_back();
    } else {
        idx = static_cast<int>(pairs.size());
        pairs.emplace_back();
    }
    Pair& p = pairs[static_cast<size_t>(idx)];
    p.a = a;
    p.b = b;
    p.key = key;
    p.touching = 0;
    p.contacts.clear();
    p.notified = false;
    p.dirty = false;
    p.live = true;
    p.begunStep = -1;
    p.touchIndex = -1;
    ++a->pairCount;
    ++b->pairCount;
    pairOf.insert(key, idx);
    return idx;
}

void PhysicsWorld::Impl::releasePair(int idx) {
    Pair& p = pairs[static_cast<size_t>(idx)];
    pairOf.erase(p.key);
    --p.a->pairCount;
    --p.b->pairCount;
    if (!p.a->collider || !p.b->collider) garbage = true;
    if (p.touchIndex >= 0) {
        int last = touching.back();
        touching[static_cast<size_t>(p.touchIndex)] = last;
        pairs[static_cast<size_t>(last)].touchIndex = p.touchIndex;
        touching.pop_back();
    }
    p.live = false;
    p.touchIndex = -1;
    p.contacts.clear();
    freePairs.push_back(idx);
}

void PhysicsWorld::Impl::contactChanged(b2Contact* c, int delta) {
    ColliderRec* a = recOf(c->GetFixtureA());
    ColliderRec* b = recOf(c->GetFixtureB());
    if (!a || !b || a == b) return;
    int idx;
    if (delta > 0) {
        idx = pairIndex(a, b);
    } else {
        idx = pairOf.find(a->id < b->id ? (static_cast<std::uint64_t>(a->id) << 32) | b->id
                                        : (static_cast<std::uint64_t>(b->id) << 32) | a->id);
        if (idx < 0) return;
    }
    Pair& p = pairs[static_cast<size_t>(idx)];
    if (delta > 0) {
        ++p.touching;
        p.contacts.push_back(c);
    } else {
        p.touching = std::max(0, p.touching - 1);
        auto ci = std::find(p.contacts.begin(), p.contacts.end(), c);
        if (ci != p.contacts.end()) {
            *ci = p.contacts.back();
            p.contacts.pop_back();
        }
    }
    if (!p.dirty) {
        p.dirty = true;
        dirtyPairs.push_back(idx);
    }
}

void PhysicsWorld::Impl::makeNotices(bool withStays) {
    notices.clear();
    dirtyScratch.clear();
    dirtyScratch.swap(dirtyPairs);
    for (int idx : dirtyScratch) {
        Pair& p = pairs[static_cast<size_t>(idx)];
        p.dirty = false;
        if (!p.live) continue;
        const bool trigger = p.a->sensor || p.b->sensor;
        if (p.touching > 0 && !p.notified) {
            p.notified = true;
            p.begunStep = stepCount;
            notices.push_back({trigger ? Notice::Overlap : Notice::Begin, idx, p.a, p.b});
            if (!trigger) {
                p.touchIndex = static_cast<int>(touching.size());
                touching.push_back(idx);
            }
        } else if (p.touching <= 0) {
            if (p.notified && !trigger) notices.push_back({Notice::End, idx, p.a, p.b});
            releasePair(idx);
        }
    }
    if (!withStays) return;
    for (int idx : touching) {
        const Pair& p = pairs[static_cast<size_t>(idx)];
        if (p.begunStep == stepCount) continue;
        // Most particles carry nothing that listens; their stays cost nothing.
        if (!anyListener(*p.a) && !anyListener(*p.b)) continue;
        notices.push_back({Notice::Stay, idx, p.a, p.b});
    }
}

bool PhysicsWorld::Impl::listens(ColliderRec& r) {
    if (!r.collider) return false;
    const auto& comps = r.obj->components();
    if (r.componentsSeen != comps.size()) {
        r.componentsSeen = comps.size();
        r.listens = false;
        for (auto& c : comps)
            if (!dynamic_cast<Collider*>(c.get()) && !dynamic_cast<RigidBody*>(c.get())) {
                r.listens = true;
                break;
            }
    }
    return r.listens;
}

namespace {
bool beingDestroyed(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->isDestroyPending()) return true;
    return false;
}
}  // namespace

bool PhysicsWorld::Impl::anyListener(ColliderRec& r) {
    if (listens(r)) return true;
    // A collider riding a parent's body also tells the body's object.
    return r.body && r.collider && r.body->object != r.obj;
}

PhysicsWorld::Impl::Touch PhysicsWorld::Impl::touchOf(const Pair& p) {
    Touch t;
    b2Body* ba = p.a->body ? p.a->body->body : nullptr;
    b2Body* bb = p.b->body ? p.b->body->body : nullptr;
    if (!p.contacts.empty() && p.touching > 0) {
        b2Contact* c = p.contacts.back();
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        const int n = c->GetManifold()->pointCount;
        b2Vec2 pt = n > 1 ? 0.5f * (wm.points[0] + wm.points[1])
                   : n > 0 ? wm.points[0]
                           : 0.5f * (c->GetFixtureA()->GetBody()->GetPosition() + c->GetFixtureB()->GetBody()->GetPosition());
        b2Vec2 normal = wm.normal;  // from fixture A to fixture B
        if (recOf(c->GetFixtureA()) != p.a) normal = -normal;
        t.point = fromB2(pt);
        t.normal = {normal.x, normal.y};
        if (ba && bb) t.relative = fromB2(bb->GetLinearVelocityFromWorldPoint(pt) - ba->GetLinearVelocityFromWorldPoint(pt));
    } else if (ba && bb) {
        t.relative = fromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
    }
    return t;
}

void PhysicsWorld::Impl::deliver(const Notice& n) {
    if (n.kind != Notice::End) {
        // A collider taken out earlier in this dispatch makes no new or lasting touch.
        const bool present = n.a->body && n.b->body && n.a->collider && n.b->collider;
        Pair& p = pairs[static_cast<size_t>(n.pair)];
        if (!present || !p.live) {
            if (n.kind != Notice::Stay && p.live) p.notified = false;
            return;
        }
        if (n.kind == Notice::Stay && p.touching <= 0) return;
    }
    // One touch for both sides, seen from a to b; computed only when someone listens.
    bool computed = false;
    Touch touch;
    for (int side = 0; side < 2; ++side) {
        ColliderRec* self = side == 0 ? n.a : n.b;
        ColliderRec* other = side == 0 ? n.b : n.a;
        GameObject* so = self->object();
        if (!so) continue;
        GameObject* targets[2] = {so, nullptr};
        if (self->body && self->body->object != so) targets[1] = self->body->object;
        for (GameObject* t : targets) {
            if (!t || !t->activeInHierarchy() || beingDestroyed(*t)) continue;
            if (t == so && !listens(*self)) continue;
            Contact ct;
            if (n.kind != Notice::Overlap) {
                if (!computed && n.kind != Notice::End) {
                    touch = touchOf(pairs[static_cast<size_t>(n.pair)]);
                    computed = true;
                } else if (!computed) {
                    b2Body* ba = n.a->body ? n.a->body->body : nullptr;
                    b2Body* bb = n.b->body ? n.b->body->body : nullptr;
                    if (ba && bb) touch.relative = fromB2(bb->GetLinearVelocity() - ba->GetLinearVelocity());
                    computed = true;
                }
                ct.collider = self->collider;
                ct.otherCollider = other->collider;
                ct.other = other->object();
                ct.point = touch.point;
                ct.normal = side == 0 ? touch.normal : -touch.normal;
                ct.relativeVelocity = side == 0 ? touch.relative : -touch.relative;
            }
            // Objects are freed only through their colliders' records (forget), so these
            // tell whether a handler's scene change took `t` away.
            auto alive = [&] { return self->collider && (t == so || (self->body && self->body->object == t)); };
            const auto& comps = t->components();
            for (size_t i = 0; i < comps.size(); ++i) {
                Component* c = comps[i].get();
                if (!c->enabled()) continue;
                switch (n.kind) {
                case Notice::Begin: c->onContactBegin(ct); break;
                case Notice::Stay: c->onContactStay(ct); break;
                case Notice::End: c->onContactEnd(ct); break;
                case Notice::Overlap:
                    if (other->collider) c->onOverlapBegin(*other->collider);
                    break;
                }
                if (!alive() || !t->activeInHierarchy()) break;
            }
            if (!alive()) break;
        }
    }
}

void PhysicsWorld::Impl::flushEnds() {
    if (dispatching || dirtyPairs.empty() || world.IsLocked()) return;
    // Taken out between steps: the survivors hear of it now, while the other object still exists.
    dispatching = true;
    for (int round = 0; round < 8 && !dirtyPairs.empty(); ++round) {
        makeNotices(false);
        for (size_t i = 0; i < notices.size(); ++i) {
            Notice n = notices[i];
            deliver(n);
        }
    }
    notices.clear();
    dispatching = false;
    collectGarbage();
}

void PhysicsWorld::Impl::dispatch() {
    dispatching = true;
    makeNotices(true);
    // Handlers may take colliders out; their end notices follow in further rounds.
    for (int round = 0; round < 8; ++round) {
        for (size_t i = 0; i < notices.size(); ++i) {
            Notice n = notices[i];
            deliver(n);
        }
        if (dirtyPairs.empty()) break;
        makeNotices(false);
    }
    notices.clear();
    dispatching = false;
    collectGarbage();
}

// ---- casts -------------------------------------------------------------------------------

bool PhysicsWorld::Impl::sees(const b2Fixture* f, LayerMask mask) const {
    const ColliderRec* r = recOf(f);
    if (!r || !r->collider) return false;
    // The object's layer as it is now (the filter learns of changes at the next step).
    const int layer = r->obj->layer;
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
    owner.sync();
    RaycastHit h = insideHit(origin, mask);
    if (h) return h;
    const float len = dir.length();
    if (!(len > 1e-9f) || !(maxDistance > 0)) return h;
    const Vec2 d = dir / len;
    const Vec2 end = origin + d * maxDistance;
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
            return frac;  // only nearer hits from now on
        }
    } ray;
    ray.w = this;
    ray.mask = mask;
    world.RayCast(&ray, toB2(origin), toB2(end));
    if (!ray.best) return h;
    h.collider = recOf(ray.best)->collider;
    h.object = &h.collider->gameObject();
    h.point = fromB2(ray.point);
    h.normal = {ray.normal.x, ray.normal.y};
    h.distance = ray.fraction * maxDistance;
    return h;
}

// ---- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine, *this)) {}
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
Vec2 PhysicsWorld::gravity() const { return impl_->settings.gravity; }
void PhysicsWorld::setGravity(Vec2 g) {
    impl_->settings.gravity = g;
    impl_->world.SetGravity(toB2(g));
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->settings.collides[a] >> b) & 1u;
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto& m = impl_->settings.collides;
    if (collide) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    impl_->refilterAll();
}

LayerMask PhysicsWorld::defaultCastMask() const { return impl_->settings.castMask; }
void PhysicsWorld::setDefaultCastMask(LayerMask m) { impl_->settings.castMask = m; }
LayerMask PhysicsWorld::layerMask(std::initializer_list<std::string_view> names) const {
    return eng::layerMask(impl_->engine.layers(), names);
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
    sync();
    return impl_->insideHit(point, mask).collider;
}

int PhysicsWorld::bodyCount() const { return static_cast<int>(impl_->bodies.size()); }
int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->touching.size()); }
bool PhysicsWorld::sweptLastStep() const { return impl_->sweptLastStep; }

void PhysicsWorld::sync() {
    Impl& w = *impl_;
    if (w.world.IsLocked()) return;
    if (!w.pendingBodies.empty()) {
        std::vector<std::pair<RigidBody*, WeakLife>> list;
        list.swap(w.pendingBodies);
        for (auto& [rb, life] : list) {
            if (life.expired() || rb->rec_ || !rb->isActiveAndEnabled()) continue;
            w.bodyFor(rb->gameObject(), rb);
            // Colliders below it now ride on it.
            for (Collider* c : rb->gameObject().getComponentsInChildren<Collider>())
                if (c->rec_ && c->rec_->wanted) w.queue(*c->rec_);
        }
    }
    if (!w.pending.empty()) {
        std::vector<ColliderRec*> list;
        list.swap(w.pending);
        for (ColliderRec* r : list) r->queued = false;
        for (ColliderRec* r : list) {
            if (!r->collider || r->life.expired()) continue;
            if (r->wanted && r->collider->isActiveAndEnabled()) w.attach(*r);
            else if (r->body) w.detach(*r);
        }
        if (w.pending.empty()) {
            list.clear();
            w.pending.swap(list);  // keep the capacity
        }
    }
    w.collectGarbage();
}

void PhysicsWorld::fixedStep(float dt) {
    Impl& w = *impl_;
    if (w.dispatching) return;
    sync();
    w.preStep(dt);
    w.guardFastBodies(dt);
    w.world.SetContinuousPhysics(w.needSweep);
    w.sweptLastStep = w.needSweep;
    w.world.Step(dt, w.settings.velocityIterations, w.settings.positionIterations);
    ++w.stepCount;
    w.postStep();
    w.dispatch();
}

void PhysicsWorld::colliderEnabled(Collider& c) {
    ColliderRec& r = impl_->recFor(c);
    r.wanted = true;
    r.dirty = true;
    impl_->queue(r);
}

void PhysicsWorld::colliderDisabled(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    r->wanted = false;
    if (impl_->world.IsLocked()) {
        impl_->queue(*r);
        return;
    }
    if (r->body) impl_->detach(*r);
    impl_->flushEnds();
}

void PhysicsWorld::colliderChanged(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    r->dirty = true;
    if (r->wanted) impl_->queue(*r);
}

void PhysicsWorld::bodyEnabled(RigidBody& b) { impl_->pendingBodies.emplace_back(&b, b.lifeToken()); }

void PhysicsWorld::bodyDisabled(RigidBody& b) {
    if (b.rec_ && !impl_->world.IsLocked()) impl_->destroyBody(*b.rec_, true);
    impl_->flushEnds();
}

void PhysicsWorld::bodyForget(RigidBody& b) {
    bodyDisabled(b);
    b.world_ = nullptr;
}

void PhysicsWorld::colliderForget(Collider& c) { impl_->forget(c); }

void PhysicsWorld::bodyChanged(RigidBody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    const BodyDef& d = rb.def();
    b2Body* body = b->body;
    b2BodyType t = d.bodyType == BodyType::Dynamic ? b2_dynamicBody
                   : d.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
    if (body->GetType() != t) {
        body->SetType(t);
        b->driven = false;
        b->autoKinematic = false;
    }
    body->SetGravityScale(d.gravityScale);
    body->SetLinearDamping(d.linearDamping);
    body->SetAngularDamping(d.angularDamping);
    body->SetFixedRotation(d.fixedRotation);
    body->SetBullet(d.bullet);
    body->SetSleepingAllowed(d.canSleep);
    if (body->IsEnabled() != d.simulated) body->SetEnabled(d.simulated);
    impl_->applyMass(*b);
}

// ---- settings ------------------------------------------------------------------------------

namespace {
int layerOf(const Layers& layers, const Json& v) {
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        return n >= 0 && n <= 31 ? static_cast<int>(n) : -1;
    }
    if (v.is_string()) return layers.byName(v.get<std::string>());
    return -1;
}
}  // namespace

bool PhysicsWorld::configure(const Json& j, const std::string& where) {
    Impl& w = *impl_;
    Layers& layers = w.engine.layers();
    bool ok = true;
    auto bad = [&](const std::string& msg) {
        log::error(where + ": " + msg);
        ok = false;
    };
    if (!j.is_object()) {
        bad("expected an object");
        return false;
    }
    PhysicsSettings s;
    if (j.contains("gravity")) {
        const Json& g = j["gravity"];
        if (g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number())
            s.gravity = {g[0].get<float>(), g[1].get<float>()};
        else
            bad("gravity: expected [x, y]");
    }
    if (j.contains("layers")) {
        const Json& l = j["layers"];
        if (!l.is_object()) {
            bad("layers: expected an object of name: number");
        } else {
            for (auto it = l.begin(); it != l.end(); ++it) {
                int n = it.value().is_number_integer() ? it.value().get<int>() : -1;
                if (n < 0 || n > 31) {
                    bad("layers." + it.key() + ": expected a layer number 0..31");
                    continue;
                }
                layers.setName(n, it.key());
            }
        }
    }
    if (j.contains("noCollision")) {
        const Json& l = j["noCollision"];
        if (!l.is_array()) {
            bad("noCollision: expected a list of layer pairs");
        } else {
            for (size_t i = 0; i < l.size(); ++i) {
                const Json& p = l[i];
                int a = p.is_array() && p.size() == 2 ? layerOf(layers, p[0]) : -1;
                int b = p.is_array() && p.size() == 2 ? layerOf(layers, p[1]) : -1;
                if (a < 0 || b < 0) {
                    bad("noCollision[" + std::to_string(i) + "]: expected two known layers");
                    continue;
                }
                s.collides[a] &= ~(1u << b);
                s.collides[b] &= ~(1u << a);
            }
        }
    }
    if (j.contains("notSeenByCasts")) {
        const Json& l = j["notSeenByCasts"];
        if (!l.is_array()) {
            bad("notSeenByCasts: expected a list of layers");
        } else {
            for (size_t i = 0; i < l.size(); ++i) {
                int a = layerOf(layers, l[i]);
                if (a < 0) {
                    bad("notSeenByCasts[" + std::to_string(i) + "]: unknown layer");
                    continue;
                }
                s.castMask &= ~(1u << a);
            }
        }
    }
    if (j.contains("castsHitTriggers")) {
        if (j["castsHitTriggers"].is_boolean()) s.castsHitTriggers = j["castsHitTriggers"].get<bool>();
        else bad("castsHitTriggers: expected true or false");
    }
    for (const char* key : {"velocityIterations", "positionIterations"}) {
        if (!j.contains(key)) continue;
        const Json& v = j[key];
        int n = v.is_number_integer() ? v.get<int>() : 0;
        if (n < 1 || n > 50) {
            bad(std::string(key) + ": expected a whole number 1..50");
            continue;
        }
        (std::string(key) == "velocityIterations" ? s.velocityIterations : s.positionIterations) = n;
    }
    w.settings = s;
    w.world.SetGravity(toB2(s.gravity));
    w.refilterAll();
    return ok;
}

bool PhysicsWorld::loadSettings() {
    std::filesystem::path file = impl_->engine.resources().fileFor("physics");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return configure(Json::object(), file.string());
    std::string err;
    auto j = Resources::readJsonFile(file, err);
    if (!j) {
        log::error(file.string() + ": " + err);
        configure(Json::object(), file.string());
        return false;
    }
    return configure(*j, file.string());
}

// ---- free functions ------------------------------------------------------------------------

LayerMask layerMask(const Layers& layers, std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (std::string_view n : names) {
        int l = layers.byName(std::string(n));
        if (l < 0 || l > 31) {
            log::warn("layer mask: unknown layer '" + std::string(n) + "'");
            continue;
        }
        m |= 1u << l;
    }
    return m;
}

LayerMask layerMask(std::initializer_list<std::string_view> names) {
    Engine* e = Engine::current();
    if (!e) return 0;
    return layerMask(e->layers(), names);
}

void registerPhysicsComponents() {
    RigidBody::reflect();
    BoxCollider::reflect();
    CircleCollider::reflect();
    PolygonCollider::reflect();
    EdgeCollider::reflect();
    FluidEmitter::reflect();
}

PhysicsWorld& installPhysics(Engine& engine) {
    registerPhysicsComponents();
    if (PhysicsWorld* w = engine.module<PhysicsWorld>()) return *w;
    auto* w = static_cast<PhysicsWorld*>(engine.addModule(std::make_unique<PhysicsWorld>(engine)));
    w->loadSettings();
    return *w;
}

}  // namespace eng
