/*
 * Drives one Box2D body in game units, whether or not that body exists yet. Values set while rec_
 * is null wait in the BodyDef base; with a rec_, setters act on the Box2D body, and speed and mass
 * are read from it. onEnable stores world_ and registers the body, which enters physics at a later
 * sync. Type and mass changes are reported to the world instead of being applied here, and forces
 * ask for a sync first so that they find a body to act on.
 */
#include "engine/physics/rigid_body.h"

#include "engine/core/reflect.h"
#include "engine/physics/detail/world_impl.h"

namespace eng {

using namespace physics_detail;

namespace {
// Internal mass is game mass * k^2 and lengths are * k, so forces and impulses scale by k^3
// and angular impulses by k^4 (see kMetresPerUnit).
constexpr float kForce = kMetresPerUnit * kMetresPerUnit * kMetresPerUnit;
constexpr float kAngular = kForce * kMetresPerUnit;
}  // namespace

template <>
bool decodeValue<BodyType>(const Json& j, BodyType& out, FieldContext&, std::string& err) {
    if (j.is_string()) {
        const std::string s = j.get<std::string>();
        if (s == "Dynamic")
            out = BodyType::Dynamic;
        else if (s == "Kinematic")
            out = BodyType::Kinematic;
        else if (s == "Static")
            out = BodyType::Static;
        else {
            err = "expected \"Dynamic\", \"Kinematic\" or \"Static\"";
            return false;
        }
        return true;
    }
    if (j.is_number_integer()) {
        long long v = j.get<long long>();
        // The numbers follow the order of the enum, so reordering BodyType would change what
        // numeric content means. 2 gives Static, 3 is refused, and 2.0 never gets here because it
        // is not an integer. On failure `out` keeps its value.
        if (v < 0 || v > 2) {
            err = "body type must be 0 (Dynamic), 1 (Kinematic) or 2 (Static)";
            return false;
        }
        out = static_cast<BodyType>(v);
        return true;
    }
    err = "expected a body type name";
    return false;
}

RigidBody::~RigidBody() {
    if (world_) world_->bodyForget(*this);
}

void RigidBody::onEnable() {
    PhysicsWorld* w = PhysicsWorld::of(engine());
    if (!w) return;
    // world_ is not cleared on disable, so onDestroy and the destructor can still reach the world.
    world_ = w;
    w->bodyEnabled(*this);
}

void RigidBody::onDisable() {
    if (world_) world_->bodyDisabled(*this);
}

void RigidBody::onDestroy() {
    if (world_) world_->bodyDisabled(*this);
}

void RigidBody::setBodyType(BodyType t) {
    BodyDef::bodyType = t;
    // Tests world_, not rec_, so a body still waiting for its sync reports the change too.
    if (world_) world_->bodyChanged(*this);
}

Vec2 RigidBody::velocity() const { return rec_ ? fromB2(rec_->body->GetLinearVelocity()) : BodyDef::initialVelocity; }

void RigidBody::setVelocity(Vec2 v) {
    if (rec_) {
        rec_->body->SetLinearVelocity(toB2(v));
        // Zero does not wake the body: one already at rest may go on sleeping.
        if (v.x != 0 || v.y != 0) rec_->body->SetAwake(true);
    } else {
        BodyDef::initialVelocity = v;
    }
}

float RigidBody::angularVelocity() const {
    return rec_ ? rec_->body->GetAngularVelocity() * kRad2Deg : BodyDef::initialAngularVelocity;
}

void RigidBody::setAngularVelocity(float degPerSec) {
    if (rec_) {
        rec_->body->SetAngularVelocity(degPerSec * kDeg2Rad);
        if (degPerSec != 0) rec_->body->SetAwake(true);
    } else {
        BodyDef::initialAngularVelocity = degPerSec;
    }
}

void RigidBody::setGravityScale(float s) {
    BodyDef::gravityScale = s;
    if (rec_) {
        rec_->body->SetGravityScale(s);
        // Box2D does not move sleeping bodies, so without this a resting body would ignore its new
        // gravity.
        rec_->body->SetAwake(true);
    }
}

float RigidBody::mass() const {
    if (rec_) return rec_->body->GetMass() / (kMetresPerUnit * kMetresPerUnit);
    return BodyDef::mass;
}

void RigidBody::setMass(float m) {
    // Anything not above zero, NaN included, becomes 0, which means no override.
    BodyDef::mass = m > 0 ? m : 0;
    if (world_) world_->bodyChanged(*this);
}

void RigidBody::setFixedRotation(bool f) {
    BodyDef::fixedRotation = f;
    // Box2D also sets the spin to zero when this flag changes.
    if (rec_) rec_->body->SetFixedRotation(f);
}

void RigidBody::setSimulated(bool s) {
    BodyDef::simulated = s;
    if (rec_ && rec_->body->IsEnabled() != s) rec_->body->SetEnabled(s);
}

void RigidBody::setLinearDamping(float d) {
    BodyDef::linearDamping = d;
    if (rec_) rec_->body->SetLinearDamping(d);
}

// A body enabled this frame enters the world at the next sync; a force given now must not be lost.
BodyRec* RigidBody::liveRec() {
    // The result is still null when the body was never enabled with a world present; callers then
    // drop the force silently.
    if (!rec_ && world_) world_->sync();
    return rec_;
}

void RigidBody::addForce(Vec2 force) {
    // A force of 10 on a mass of 2 becomes 10k^3 on 2k^2, an acceleration of 5k, which is 5
    // units/s^2 whatever k is. The final `true` wakes a sleeping body.
    if (BodyRec* r = liveRec()) r->body->ApplyForceToCenter(kForce * b2Vec2(force.x, force.y), true);
}

void RigidBody::addForceAtPosition(Vec2 force, Vec2 worldPoint) {
    if (BodyRec* r = liveRec()) r->body->ApplyForce(kForce * b2Vec2(force.x, force.y), toB2(worldPoint), true);
}

void RigidBody::addImpulse(Vec2 impulse) {
    if (BodyRec* r = liveRec()) r->body->ApplyLinearImpulseToCenter(kForce * b2Vec2(impulse.x, impulse.y), true);
}

void RigidBody::addAngularImpulse(float impulse) {
    // Inertia scales as mass times length squared, k^4, so an impulse of 90 on an inertia of 3
    // adds 30 degrees per second.
    if (BodyRec* r = liveRec()) r->body->ApplyAngularImpulse(kAngular * impulse * kDeg2Rad, true);
}

bool RigidBody::isAwake() const { return rec_ && rec_->body->IsAwake(); }

void RigidBody::wakeUp() {
    if (rec_) rec_->body->SetAwake(true);
}

void RigidBody::reflect() {
    // The names "velocity" and "angularVelocity" are bound to the initial values; setVelocity() on
    // a live body leaves these fields as they were.
    registry()
        .component<RigidBody>("RigidBody")
        .field<BodyType>("bodyType", &BodyDef::bodyType)
        .field<float>("mass", &BodyDef::mass)
        .field<float>("gravityScale", &BodyDef::gravityScale)
        .field<float>("linearDamping", &BodyDef::linearDamping)
        .field<float>("angularDamping", &BodyDef::angularDamping)
        .field<bool>("fixedRotation", &BodyDef::fixedRotation)
        .field<bool>("simulated", &BodyDef::simulated)
        .field<bool>("bullet", &BodyDef::bullet)
        .field<bool>("canSleep", &BodyDef::canSleep)
        .field<Vec2>("velocity", &BodyDef::initialVelocity)
        .field<float>("angularVelocity", &BodyDef::initialAngularVelocity)
        .op("WakeUp", &RigidBody::wakeUp);
}

}  // namespace eng
