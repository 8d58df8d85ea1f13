/*
 * Links a collider component to the physics world it was enabled in. onEnable finds the world and
 * registers; setters and teardown then go through the kept world_ pointer and tell nobody while it
 * is null. Having shapes in physics means that rec_ exists and has a body.
 */
#include "engine/physics/collider.h"

#include "engine/physics/detail/world_impl.h"

namespace eng {

// onDisable leaves world_ set, so the world hears of the destruction even when the collider was
// switched off earlier.
Collider::~Collider() {
    if (world_) world_->colliderForget(*this);
}

void Collider::onEnable() {
    PhysicsWorld* w = PhysicsWorld::of(engine());
    if (!w) return;
    world_ = w;
    w->colliderEnabled(*this);
}

void Collider::onDisable() {
    if (world_) world_->colliderDisabled(*this);
}

void Collider::onDestroy() {
    if (world_) world_->colliderDisabled(*this);
}

bool Collider::inPhysics() const { return rec_ && rec_->body; }

RigidBody* Collider::attachedRigidBody() const {
    // A wanted collider may still be waiting for its body; syncing first lets the answer include
    // it.
    if (world_ && rec_ && rec_->wanted && !rec_->body) world_->sync();
    return rec_ && rec_->body ? rec_->body->rb : nullptr;
}

bool Collider::overlapPoint(Vec2 worldPoint) const {
    if (world_ && rec_ && rec_->wanted && !rec_->body) world_->sync();
    if (!rec_ || !rec_->body) return false;
    const b2Vec2 p = physics_detail::toB2(worldPoint);
    for (b2Fixture* f : rec_->fixtures)
        if (f->TestPoint(p)) return true;
    return false;
}

void Collider::shapeChanged() {
    if (world_) world_->colliderChanged(*this);
}

void Collider::setTrigger(bool t) {
    // An unchanged flag returns early, which spares a rebuild of the shapes.
    if (ColliderDef::isTrigger == t) return;
    ColliderDef::isTrigger = t;
    shapeChanged();
}

void Collider::setOffset(Vec2 o) {
    ColliderDef::offset = o;
    shapeChanged();
}

void Collider::setFriction(float f) {
    ColliderDef::friction = f;
    shapeChanged();
}

void Collider::setBounciness(float b) {
    ColliderDef::bounciness = b;
    shapeChanged();
}

void Collider::setDensity(float d) {
    ColliderDef::density = d;
    shapeChanged();
}

}  // namespace eng
