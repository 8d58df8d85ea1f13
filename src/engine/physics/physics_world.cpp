/*
 * Keeps a Box2D world matched to the engine's colliders and rigid bodies. Enabling or changing a
 * component mostly just queues its record; sync() later builds bodies first and then fixtures, so
 * that colliders find the body they ride on. fixedStep() syncs, moves bodies to their objects,
 * slows fast ones, steps Box2D, writes poses back and dispatches last. Box2D user data and the
 * components hold plain pointers to the records, so whatever removes a body or collider must clear
 * both sides.
 */
#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/detail/polygons.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "engine/physics/polygon_collider.h"

namespace eng {

using namespace physics_detail;

// ---- Box2D callbacks: bookkeeping only; no game code runs inside a step. ------------------

namespace physics_detail {
// The sign says whether a contact began or ended. One collider can own several fixtures, such as
// the triangles of a concave polygon, so the same two colliders may begin several contacts.
void Listener::BeginContact(b2Contact* c) { w_.contactChanged(c, +1); }
void Listener::EndContact(b2Contact* c) { w_.contactChanged(c, -1); }
// Takes the place of Box2D's category and mask test. Only a's row is read, so the layer table must
// stay symmetric, and both layers must lie in 0..31, which the clamp in buildFixtures ensures. A
// fixture without a record collides with nothing.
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
    // The world holds plain pointers to the listener and the filter, so it lets go of them before
    // the members are torn down.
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
    // A body still waiting need not have a record, so the loop above can miss it. The token tells
    // whether it was destroyed while it waited.
    for (auto& [rb, life] : pendingBodies)
        if (!life.expired()) rb->world_ = nullptr;
}

// A collider keeps one record from its first use until forget(), through any number of disables
// and enables. The index follows the record's place in the list, while the id stays the same when
// collectGarbage reorders it.
ColliderRec& PhysicsWorld::Impl::recFor(Collider& c) {
    if (c.rec_) return *c.rec_;
    auto r = colliderPool.make();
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

// The flag keeps a record in the list at most once. It also stops collectGarbage from freeing a
// record that pending still points to.
void PhysicsWorld::Impl::queue(ColliderRec& r) {
    if (r.queued) return;
    r.queued = true;
    pending.push_back(&r);
}

// Finds or makes the body of obj; a null rb means a static body just for colliders. If the
// object's record belongs to a different rb, for example because a bodiless collider's object has
// gained a RigidBody, that record is destroyed and its colliders are queued to attach again.
BodyRec& PhysicsWorld::Impl::bodyFor(GameObject& obj, RigidBody* rb) {
    if (rb && rb->rec_ && rb->rec_->object == &obj) return *rb->rec_;
    auto it = bodyOf.find(&obj);
    if (it != bodyOf.end()) {
        if (it->second->rb == rb) return *it->second;
        destroyBody(*it->second, true);
    }
    auto rec = bodyPool.make();
    BodyRec& b = *rec;
    b.object = &obj;
    b.life = obj.lifeToken();
    b.rb = rb;
    // Game code may have moved the parent since its frame was remembered, so it must be read
    // afresh. The pose stored next is the one preStep compares with; a stale one would look like a
    // move.
    memoObj = nullptr;
    worldPose(obj, b.pos, b.rot, b.scale);

    b2BodyDef d;
    d.position = toB2(b.pos);
    d.angle = b.rot * kDeg2Rad;
    if (rb) {
        const BodyDef& def = rb->def();
        d.type = def.bodyType == BodyType::Dynamic     ? b2_dynamicBody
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
    // The address stays good when the list is reordered, because bodies holds owning pointers and
    // not the records themselves.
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

// Frees b, so the caller must not touch it afterwards. With requeueColliders, colliders still
// wanted go back to the queue and the next sync finds them a new body. Fixtures go before r->body
// is cleared, since destroyFixtures reaches Box2D through it.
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
    // The last record fills the gap and takes over its index: removing 1 of 0..3 moves record 3 to
    // place 1. The order of the list therefore means nothing.
    if (i != bodies.size() - 1) {
        std::swap(bodies[i], bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();  // frees b
}

// Gives a dynamic body the mass set on its RigidBody, while its shapes still decide the centre and
// how the inertia is spread. A mass of zero or less leaves what the densities give; the reset
// first undoes an earlier set mass. Passing fixturesMassCurrent skips that reset when Box2D has
// just done it.
void PhysicsWorld::Impl::applyMass(BodyRec& b, bool fixturesMassCurrent) {
    if (!b.rb || b.body->GetType() != b2_dynamicBody) return;
    if (!fixturesMassCurrent) b.body->ResetMassData();
    float m = b.rb->def().mass;
    if (m <= 0) return;
    b2MassData md;
    b.body->GetMassData(&md);
    // Scaled like an area, to match masses that come from density: a set mass of 100 equals a box
    // of 10 by 10 units with density 1.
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

// The thinnest solid part sets how far a body may move in a step before the guards act. Sensors
// and edges leave 1e30, so a body with nothing else never reaches that limit. The smallest dynamic
// extent is only lowered here, never raised when a small body goes.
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
    // The search starts at the collider's own object, and the nearest active RigidBody wins.
    // Without one, the collider's object gets a static body.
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
    // Checked only after bodyFor, which may have destroyed the old body and cleared r.body.
    if (r.body && r.body != &b) detach(r);
    if (r.body == &b) {
        destroyFixtures(r);
    } else {
        r.body = &b;
        b.colliders.push_back(&r);
    }
    r.dirty = false;
    // The fixtures are built first, as the argument, so applyMass sees the new shapes.
    applyMass(b, buildFixtures(r));
    updateExtent(b);
}

void PhysicsWorld::Impl::detach(ColliderRec& r) {
    BodyRec* b = r.body;
    if (!b) return;
    destroyFixtures(r);
    auto it = std::find(b->colliders.begin(), b->colliders.end(), &r);
    if (it != b->colliders.end()) b->colliders.erase(it);
    r.body = nullptr;
    // A bodiless body exists only for its colliders and goes with the last one; a RigidBody's body
    // stays even without shapes. destroyBody frees *b, so nothing may follow it in this branch.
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
        r.surfaces.clear();
        return;
    }
    // The surface tree lets go of its proxies while the fixtures they stand for still exist.
    for (int proxy : r.surfaces)
        if (proxy >= 0) surfaces.remove(proxy);
    r.surfaces.clear();
    for (b2Fixture* f : r.fixtures) r.body->body->DestroyFixture(f);
    r.fixtures.clear();
}

// The surface tree holds only solid fixtures of static and kinematic bodies. A change of type
// keeps the fixtures, so their entries are added or removed here; between static and kinematic
// nothing changes.
void PhysicsWorld::Impl::surfacesFollowType(BodyRec& b) {
    const bool surface = b.body->GetType() != b2_dynamicBody;
    for (ColliderRec* r : b.colliders)
        for (size_t i = 0; i < r->surfaces.size(); ++i) {
            int& proxy = r->surfaces[i];
            if (surface && !r->sensor && proxy < 0) {
                proxy = surfaces.add(r->fixtures[i]);
            } else if (!surface && proxy >= 0) {
                surfaces.remove(proxy);
                proxy = -1;
            }
        }
}

void PhysicsWorld::Impl::moveSurfaces(BodyRec& b) {
    for (ColliderRec* r : b.colliders)
        for (int proxy : r->surfaces)
            if (proxy >= 0) surfaces.move(proxy);
}

// Appends fixtures for the collider's shapes, so r.body must be set and the old fixtures already
// gone. Shapes that are too small are left out, and the result may be no fixtures at all. Returns
// true if one had a positive density, because Box2D then recomputed the body's mass.
bool PhysicsWorld::Impl::buildFixtures(ColliderRec& r) {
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
    // On the body's own object only the scale is needed, as Box2D applies position and rotation. A
    // point on a child object goes out to the world and back through the body's transform, which
    // brings in the child's offset and turn.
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
    bool massCurrent = false;
    // CreateFixture clones the shape, so callers may pass a local. Each fixture gets an entry in
    // surfaces at the same index, -1 when it is not in the tree; surfacesFollowType relies on the
    // two lists matching.
    auto add = [&](const b2Shape& shape) {
        fd.shape = &shape;
        b2Fixture* f = b.body->CreateFixture(&fd);
        massCurrent = massCurrent || fd.density > 0;  // Box2D reset the body's mass for it
        r.fixtures.push_back(f);
        r.surfaces.push_back(!r.sensor && b.body->GetType() != b2_dynamicBody ? surfaces.add(f) : -1);
        if (r.sensor) return;
        if (shape.GetType() == b2Shape::e_circle) {
            r.minExtent = std::min(r.minExtent, shape.m_radius);
        } else if (shape.GetType() == b2Shape::e_polygon) {
            // The polygon's inner radius: its centroid's distance to the nearest side.
            const auto& ps = static_cast<const b2PolygonShape&>(shape);
            // A box of 4 by 2 metres gives distances of 2 and 1, so its extent is 1. Edges have no
            // thickness and count for nothing here.
            for (int32 i = 0; i < ps.m_count; ++i)
                r.minExtent = std::min(r.minExtent, b2Dot(ps.m_normals[i], ps.m_vertices[i] - ps.m_centroid));
        }
    };

    std::vector<b2Vec2>& pts = pointScratch;
    for (const ColliderShape& sh : shapeScratch) {
        switch (sh.kind) {
            case ColliderShape::Kind::Circle: {
                // A circle cannot become an ellipse, so the larger scale is used, without its
                // sign: radius 2 at scale (-3, 1) becomes 6 units.
                float rad = sh.radius * std::max(std::fabs(s.x), std::fabs(s.y)) * kMetresPerUnit;
                // Written as a negation so that a NaN radius is skipped too.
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
                // Gives the steps below one winding. A negative scale on one axis turns the
                // outline round; on both axes it does not.
                if (signedArea(pts) < 0) std::reverse(pts.begin(), pts.end());  // a mirrored object
                if (std::fabs(signedArea(pts)) < kMinArea) continue;
                // A convex outline within Box2D's vertex limit is one fixture. Any other is cut
                // into triangles, each a fixture of its own.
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
                    // Cutting can leave slivers, which Box2D cannot make a polygon from.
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
                // Four points make four segments in a loop, the last running from point 3 to point
                // 0, and three when open. A loop of two points counts as open, or the same segment
                // would be laid twice.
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
    return massCurrent;
}

// The collider is going for good, but its record may have to stay while pairs or the queue still
// refer to it. It is emptied here, and collectGarbage frees it once nothing does.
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
    // While dispatching, garbage stays set, so a later call does the work.
    if (!garbage || dispatching) return;
    garbage = false;
    // Runs backwards so that the record swapped into a gap is one already looked at.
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

// Makes Box2D ask ShouldCollide again for existing contacts, which would otherwise keep the answer
// they got under the old rules.
void PhysicsWorld::Impl::refilterAll() {
    for (auto& r : colliders)
        for (b2Fixture* f : r->fixtures) f->Refilter();
}

// ---- PhysicsWorld --------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : impl_(std::make_unique<Impl>(engine, *this)) {}
// Defined here because the unique_ptr needs the complete Impl to destroy it.
PhysicsWorld::~PhysicsWorld() = default;

const PhysicsSettings& PhysicsWorld::settings() const { return impl_->settings; }
Vec2 PhysicsWorld::gravity() const { return impl_->settings.gravity; }
// Both copies must change: gravity() reads the settings, while the step uses the world's own.
void PhysicsWorld::setGravity(Vec2 g) {
    impl_->settings.gravity = g;
    impl_->world.SetGravity(toB2(g));
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->settings.collides[a] >> b) & 1u;
}

// Writes both rows to keep the table symmetric. Layers outside 0..31 are ignored, as they would
// index past the table or shift too far.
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
LayerMask PhysicsWorld::layerMask(std::initializer_list<std::string_view> names) const {
    return eng::layerMask(impl_->engine.layers(), names);
}

int PhysicsWorld::touchingPairCount() const { return static_cast<int>(impl_->touching.size()); }
int PhysicsWorld::stayNoticeCount() const { return impl_->staysLastStep; }
bool PhysicsWorld::sweptLastStep() const { return impl_->sweptLastStep; }
int PhysicsWorld::keptInsideLastStep() const { return impl_->caughtLastStep; }

// Box2D allows no bodies or fixtures to be made or destroyed while it is locked, so the queues
// then wait for a later call.
void PhysicsWorld::sync() {
    Impl& w = *impl_;
    if (w.world.IsLocked()) return;
    if (!w.pendingBodies.empty()) {
        std::vector<std::pair<RigidBody*, WeakLife>> list;
        // Swapped out so that a body queued during the loop does not grow the list being walked.
        list.swap(w.pendingBodies);
        for (auto& [rb, life] : list) {
            // The token comes first, since rb may no longer exist.
            if (life.expired() || rb->rec_ || !rb->isActiveAndEnabled()) continue;
            w.bodyFor(rb->gameObject(), rb);
            // Colliders below it now ride on it.
            w.colliderScratch.clear();
            // This also finds colliders under a nested active RigidBody; attach sees that they are
            // in place and leaves them alone.
            rb->gameObject().getComponentsInChildren<Collider>(w.colliderScratch);
            for (Collider* c : w.colliderScratch)
                if (c->rec_ && c->rec_->wanted) w.queue(*c->rec_);
        }
        if (w.pendingBodies.empty()) {
            list.clear();
            w.pendingBodies.swap(list);  // keep the capacity
        }
    }
    if (!w.pending.empty()) {
        std::vector<ColliderRec*> list;
        list.swap(w.pending);
        // Cleared before any attaching, because replacing a body queues its colliders again. Those
        // land in w.pending and wait for the next sync.
        for (ColliderRec* r : list) r->queued = false;
        for (ColliderRec* r : list) {
            if (!r->collider || r->life.expired()) continue;
            if (r->wanted && r->collider->isActiveAndEnabled())
                w.attach(*r);
            else if (r->body)
                w.detach(*r);
        }
        if (w.pending.empty()) {
            list.clear();
            w.pending.swap(list);  // keep the capacity
        }
    }
    w.collectGarbage();
}

// A call made while notices are being dispatched does nothing. The order matters: preStep clears
// needSweep and sets the velocities of moved bodies, then guardFastBodies reads velocities and may
// ask for the sweep, so the world is told only after both. Dispatch comes last, when poses are
// written and the world is unlocked.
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

// No fixture exists until the next sync. Marking it dirty makes attach rebuild even if the body is
// the same.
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
    // Inside a step nothing can be destroyed; sync will find wanted false and detach the collider.
    if (impl_->world.IsLocked()) {
        impl_->queue(*r);
        return;
    }
    if (r->body) impl_->detach(*r);
    impl_->flushEnds();
}

// Several changes before a sync cost one rebuild, as the record is queued only once.
void PhysicsWorld::colliderChanged(Collider& c) {
    ColliderRec* r = c.rec_;
    if (!r) return;
    r->dirty = true;
    if (r->wanted) impl_->queue(*r);
}

void PhysicsWorld::bodyEnabled(RigidBody& b) { impl_->pendingBodies.emplace_back(&b, b.lifeToken()); }

// The colliders are queued again, and the next sync hangs each on an active RigidBody further up
// or on a static body of its own.
void PhysicsWorld::bodyDisabled(RigidBody& b) {
    if (b.rec_ && !impl_->world.IsLocked()) impl_->destroyBody(*b.rec_, true);
    impl_->flushEnds();
}

void PhysicsWorld::bodyForget(RigidBody& b) {
    bodyDisabled(b);
    b.world_ = nullptr;
}

void PhysicsWorld::colliderForget(Collider& c) { impl_->forget(c); }

// Without a body there is nothing to update, since bodyFor reads the whole definition when it
// makes one.
void PhysicsWorld::bodyChanged(RigidBody& rb) {
    BodyRec* b = rb.rec_;
    if (!b) return;
    const BodyDef& d = rb.def();
    b2Body* body = b->body;
    b2BodyType t = d.bodyType == BodyType::Dynamic     ? b2_dynamicBody
                   : d.bodyType == BodyType::Kinematic ? b2_kinematicBody
                                                       : b2_staticBody;
    if (body->GetType() != t) {
        body->SetType(t);
        b->driven = false;
        b->autoKinematic = false;
        impl_->surfacesFollowType(*b);
    }
    body->SetGravityScale(d.gravityScale);
    body->SetLinearDamping(d.linearDamping);
    body->SetAngularDamping(d.angularDamping);
    body->SetFixedRotation(d.fixedRotation);
    body->SetBullet(d.bullet);
    body->SetSleepingAllowed(d.canSleep);
    if (body->IsEnabled() != d.simulated) body->SetEnabled(d.simulated);
    // Comes last because changing the type or the fixed rotation makes Box2D recompute the mass
    // from the shapes, which would drop the set one.
    impl_->applyMass(*b);
}

// ---- free functions ------------------------------------------------------------------------

LayerMask layerMask(const Layers& layers, std::initializer_list<std::string_view> names) {
    // Unknown names are logged and left out, and the rest still count: layers 1 and 3 give 2 | 8 =
    // 10.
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
    // Without a current engine there are no layer names to look up, so the mask is empty.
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

// A second call returns the module already there without loading the settings again, so changes
// made at run time survive. If the file is bad, the module is still installed, with default
// settings.
PhysicsWorld& installPhysics(Engine& engine) {
    registerPhysicsComponents();
    if (PhysicsWorld* w = engine.module<PhysicsWorld>()) return *w;
    auto* w = static_cast<PhysicsWorld*>(engine.addModule(std::make_unique<PhysicsWorld>(engine)));
    w->loadSettings();
    return *w;
}

}  // namespace eng
