/*
 * Implements the object tree: poses computed from parent to child, ownership of children and
 * components, and the hooks that follow changes of activity. Transforms store local values only,
 * so a world value is worked out by walking up the parents at each call. Changes to an attached
 * object are reported to the engine, while a detached tree can be assembled without running hooks.
 * Components pass their timers and routines on to the engine through the object that owns them.
 */
#include "engine/core/object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

// ---- Transform -------------------------------------------------------------

Vec3 Transform::position() const {
    const GameObject* p = owner_.parent();
    if (!p) return localPos_;
    const Transform& pt = p->transform();
    Vec3 ps = pt.lossyScale();
    // The local offset is scaled by the parent, then rotated, then shifted. Parent at (10,0),
    // scale 2, rotation 90: local (1,0) becomes (2,0), then (0,2), then world (10,2). Rotation
    // leaves z alone.
    Vec2 scaled{localPos_.x * ps.x, localPos_.y * ps.y};
    Vec2 w = rotate(scaled, pt.rotation());
    Vec3 pp = pt.position();
    return {pp.x + w.x, pp.y + w.y, pp.z + localPos_.z * ps.z};
}

void Transform::setPosition(Vec3 world) {
    const GameObject* p = owner_.parent();
    if (!p) {
        localPos_ = world;
        return;
    }
    const Transform& pt = p->transform();
    Vec3 pp = pt.position();
    Vec3 ps = pt.lossyScale();
    // Undoes the steps of position() in reverse order: shift, rotation, scale. An axis the parent
    // scales to 0 cannot be inverted, so its local coordinate becomes 0.
    Vec2 d = rotate(Vec2{world.x - pp.x, world.y - pp.y}, -pt.rotation());
    localPos_ = {ps.x != 0 ? d.x / ps.x : 0, ps.y != 0 ? d.y / ps.y : 0, ps.z != 0 ? (world.z - pp.z) / ps.z : 0};
}

// Degrees are summed up the chain and not wrapped, so the result can lie outside 0..360.
float Transform::rotation() const {
    const GameObject* p = owner_.parent();
    return p ? p->transform().rotation() + localRot_ : localRot_;
}

void Transform::setRotation(float worldDeg) {
    const GameObject* p = owner_.parent();
    localRot_ = p ? worldDeg - p->transform().rotation() : worldDeg;
}

// A product per axis that ignores rotation, so the skew of a rotated child under an unevenly
// scaled parent is not represented.
Vec3 Transform::lossyScale() const {
    const GameObject* p = owner_.parent();
    if (!p) return localScale_;
    Vec3 ps = p->transform().lossyScale();
    return {ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z};
}

Vec2 Transform::transformPoint(Vec2 local) const {
    // Uses this object's own scale and rotation, where position() uses the parent's, because the
    // point lies in this object's space.
    Vec3 s = lossyScale();
    Vec2 w = rotate(Vec2{local.x * s.x, local.y * s.y}, rotation());
    Vec3 p = position();
    return {p.x + w.x, p.y + w.y};
}

Vec2 Transform::inverseTransformPoint(Vec2 world) const {
    Vec3 p = position();
    Vec3 s = lossyScale();
    Vec2 d = rotate(Vec2{world.x - p.x, world.y - p.y}, -rotation());
    return {s.x != 0 ? d.x / s.x : 0, s.y != 0 ? d.y / s.y : 0};
}

// Neither scale nor position applies, so the length of the direction is kept.
Vec2 Transform::transformDirection(Vec2 localDir) const { return rotate(localDir, rotation()); }

// ---- GameObject ------------------------------------------------------------

GameObject::GameObject(std::string n) : name(std::move(n)), engine_(Engine::current()) {}

GameObject::~GameObject() {
    // Components first: they may look at children while going.
    components_.clear();
    children_.clear();
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == activeSelf_) return;
    // Activity is measured before and after the change, since the flag alone does not decide it:
    // under an inactive parent the flag flips but no hooks run.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    bool now = activeInHierarchy();
    // An object waiting to be destroyed gets no activation any more, but can still be deactivated.
    if (!attached_ || !engine_ || (destroyPending_ && active)) return;
    if (!was && now)
        engine_->objectActivated(*this);
    else if (was && !now)
        engine_->objectDeactivated(*this);
}

GameObject* GameObject::child(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return children_[static_cast<size_t>(index)].get();
}

// Scans the parent's children; an object without a parent reports 0, whatever its place among the
// roots.
int GameObject::siblingIndex() const {
    if (!parent_) return 0;
    for (size_t i = 0; i < parent_->children_.size(); ++i)
        if (parent_->children_[i].get() == this) return static_cast<int>(i);
    return 0;
}

void GameObject::setParent(GameObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    for (GameObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose and activity must be read before the move, while the old parent chain still
    // applies.
    Vec3 wp = transform_.position();
    float wr = transform_.rotation();
    Vec3 ws = transform_.lossyScale();
    bool was = activeInHierarchy();
    if (engine_ && attached_) {
        engine_->reparent(*this, newParent);
    } else if (parent_ && newParent) {
        // A detached tree being assembled: move ownership directly.
        auto& sib = parent_->children_;
        for (auto it = sib.begin(); it != sib.end(); ++it)
            if (it->get() == this) {
                // Ownership is taken out before the erase, which would otherwise delete this
                // object. The erase invalidates the iterator, hence the break after the push.
                std::unique_ptr<GameObject> self = std::move(*it);
                sib.erase(it);
                parent_ = newParent;
                newParent->children_.push_back(std::move(self));
                break;
            }
    } else {
        // Detached objects without a parent are owned by their builder; nothing to move.
        return;
    }
    if (keepWorldPose) {
        transform_.setPosition(wp);
        transform_.setRotation(wr);
        // The wanted world scale is divided by the new parent's: world 2 under a parent of 4 gives
        // local 0.5. A parent scale of 0 gives 0.
        Vec3 ps = parent_ ? parent_->transform().lossyScale() : Vec3{1, 1, 1};
        transform_.setLocalScale(
            {ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0});
    }
    // Only a real change of activity triggers hooks, so moving between two active parents runs
    // none here.
    bool now = activeInHierarchy();
    if (attached_ && engine_) {
        if (!was && now)
            engine_->objectActivated(*this);
        else if (was && !now)
            engine_->objectDeactivated(*this);
    }
}

// Matches one name per level and backtracks: for "a/b", if the first child "a" has no "b", the
// next child named "a" is tried. Inactive objects are found too.
GameObject* GameObject::find(std::string_view path) const {
    if (path.empty() || path == ".") return const_cast<GameObject*>(this);
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (auto& c : children_)
        if (c->name == head) {
            if (rest.empty()) return c.get();
            if (auto* f = c->find(rest)) return f;
        }
    return nullptr;
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->object_ = this;
    components_.push_back(std::move(c));
    // Counted for detached objects as well, because caches built from component lists rely on this
    // number to notice a change.
    if (engine_) engine_->componentAdded();
    if (attached_ && engine_ && activeInHierarchy()) {
        // Set before the hook, so that a setEnabled call inside onCreate does not create the
        // component a second time.
        raw->created_ = true;
        raw->onCreate();
        // onCreate may have disabled the component, deactivated the object or already led to
        // onEnable, so everything is checked again. A component added disabled still gets
        // onCreate, but no onEnable.
        if (raw->enabled_ && !raw->enabledHookRan_ && activeInHierarchy() && !raw->destroyed_) {
            raw->enabledHookRan_ = true;
            raw->onEnable();
            engine_->componentEnabled(*raw);
        }
    }
    return raw;
}

Component* GameObject::getComponent(std::string_view typeName) const {
    for (auto& c : components_) {
        const TypeInfo* t = c->typeInfo();
        if (t && t->name == typeName) return c.get();
    }
    return nullptr;
}

// Works once; later calls return early. A detached object only gets the flag, with no move between
// the engine's root lists.
void GameObject::markSurvivesSceneChange() {
    if (survives_) return;
    if (engine_ && attached_) engine_->moveToSurvivors(*this);
    survives_ = true;
}

// ---- Component -------------------------------------------------------------

Component::~Component() = default;

// Needs a component already added to an object that has an engine; neither pointer is checked.
Engine& Component::engine() const { return *object_->engine_; }

const TypeInfo* Component::typeInfo() const {
    // Looked up on first use and remembered; a null result is not remembered and is looked up
    // again.
    if (!type_) type_ = registry().typeOf(*this);
    return type_;
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

void Component::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    // The flag is already stored here, so a component of a detached or inactive object keeps its
    // new setting although no hook runs now.
    if (!object_ || !object_->attached_ || !object_->engine_ || destroyed_) return;
    if (!object_->activeInHierarchy()) return;
    // enabledHookRan_ keeps the hooks in pairs: onDisable runs only after an onEnable, and neither
    // runs twice in a row. onCreate comes before the first onEnable if it has not run yet.
    if (e && !enabledHookRan_) {
        if (!created_) {
            created_ = true;
            onCreate();
        }
        enabledHookRan_ = true;
        onEnable();
        object_->engine_->componentEnabled(*this);
    } else if (!e && enabledHookRan_) {
        enabledHookRan_ = false;
        onDisable();
        object_->engine_->componentDisabled(*this);
    }
}

// Without an object or engine the request is dropped silently.
void Component::invoke(const std::string& op, float delay) {
    if (object_ && object_->engine_) object_->engine_->scheduleInvoke(*this, op, delay);
}
void Component::cancelInvoke(const std::string& op) {
    if (object_ && object_->engine_) object_->engine_->cancelInvoke(*this, op);
}
bool Component::isInvoking(const std::string& op) const {
    return object_ && object_->engine_ && object_->engine_->isInvoking(*this, op);
}
void Component::startRoutine(Routine r) {
    if (!object_ || !object_->engine_) return;
    // A routine is refused with a warning while its component is disabled or its object inactive;
    // it is not kept for a later activation.
    if (!isActiveAndEnabled()) {
        log::warn("routine not started: '" + object_->name + "' is inactive");
        return;
    }
    object_->engine_->startRoutine(*this, std::move(r));
}
void Component::stopAllRoutines() {
    if (object_ && object_->engine_) object_->engine_->stopRoutines(*this);
}

}  // namespace eng
