#include "pins/SwipeControl.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/render/trail_renderer.h"
#include "frontend/MusicManager.h"
#include "level/GameController.h"
#include "level/LevelRules.h"
#include "level/Tags.h"
#include "pins/KeyControl.h"
#include "pins/PinShape.h"

namespace {

// Visits the objects active in the hierarchy, depth first, this first: an inactive object's
// subtree is left out whole, instead of asking each of its objects up its parent chain.
template <class F>
void forEachActive(eng::GameObject& o, F& f) {
    if (!o.activeSelf()) return;
    f(o);
    for (const auto& child : o.children()) forEachActive(*child, f);
}

// The pin drawn nearest the point among those a press there may go to: pins whose touch area
// holds it, or whose grip ring is drawn under it (the ring lies beyond the touch area's end).
// A pin locked by the lesson (touch area off) takes no press. nullptr when there is none.
eng::Collider* nearestDrawnPin(eng::Engine& engine, eng::Vec2 point) {
    eng::Collider* best = nullptr;
    float bestDistance = 0;
    auto consider = [&](eng::GameObject& o) {
        if (!SwipeControl::isPinTag(o.tag)) return;
        auto* key = o.getComponent<KeyControl>();
        eng::Collider* touch = key ? key->touchCollider() : nullptr;
        if (!touch || !touch->isActiveAndEnabled()) return;
        auto shape = PinShape::of(o);
        const bool onRing = shape && shape->hasRing && (point - shape->ringCentre).length() <= shape->ringRadius;
        if (!onRing && !touch->overlapPoint(point)) return;
        const float d = shape ? shape->distanceTo(point) : 1e30f;
        if (!best || d < bestDistance) {
            best = touch;
            bestDistance = d;
        }
    };
    engine.forEachRoot([&](eng::GameObject& root) { forEachActive(root, consider); });
    return best;
}

}  // namespace

bool SwipeControl::isPinTag(const std::string& tag) {
    return tag == tags::kKeyTop || tag == tags::kKeyBottom || tag == tags::kKeyLeft || tag == tags::kKeyRight;
}

bool SwipeControl::acceptsTravel(const std::string& tag, eng::Vec2 travel) {
    if (tag == tags::kKeyTop) return travel.y >= 0;
    if (tag == tags::kKeyBottom) return travel.y <= 0;
    if (tag == tags::kKeyRight) return travel.x >= 0;
    if (tag == tags::kKeyLeft) return travel.x <= 0;
    return false;
}

eng::RaycastHit SwipeControl::pickAt(eng::Engine& engine, eng::Vec2 world) {
    eng::PhysicsWorld* physics = eng::PhysicsWorld::of(engine);
    if (!physics) return {};
    // Outward from the world origin through the pressed point; a collider that holds the
    // point comes first.
    eng::RaycastHit hit = physics->raycast(world, world);
    // Touch areas are widened to a finger, so those of pins drawn close together overlap; the
    // pin drawn nearest the press is the one the player meant, and a press on a pin's drawn bar
    // always picks that pin. Only a fixed cover laid over the pins (the lesson's) keeps the
    // press; the triggers of characters and loose things walking past do not.
    const bool covered = hit && hit.distance <= 0 && hit.collider->isTrigger() && !isPinTag(hit.object->tag) &&
                         !hit.collider->attachedRigidBody();
    if (covered) return hit;
    if (eng::Collider* pin = nearestDrawnPin(engine, world)) {
        hit.collider = pin;
        hit.object = &pin->gameObject();
        hit.point = world;
        hit.normal = {};
        hit.distance = 0;
    }
    return hit;
}

eng::GameObject* SwipeControl::target() const {
    eng::Collider* c = hitCollider.get();
    return c ? &c->gameObject() : nullptr;
}

KeyControl* SwipeControl::targetKey() const {
    eng::GameObject* t = target();
    return t ? t->getComponent<KeyControl>() : nullptr;
}

bool SwipeControl::settingsOpen() const {
    GameController* gc = GameController::Instance;
    return gc && gc->animSetting && gc->animSetting->gameObject().activeInHierarchy();
}

void SwipeControl::SwipeMove() {
    eng::Input* in = engine().module<eng::Input>();
    if (!in) return;
    const eng::PointerState& p = in->pointer();
    if (rules::outcomeKnown()) {
        // The level is over: no pin takes a swipe any more, and one held when it ended is let
        // go where it is.
        if (KeyControl* key = targetKey()) key->playState("keyidle");
        hit = {};
        hitCollider.reset();
        return;
    }
    // Each phase looks at the panel again: a press may open it on the same frame.
    if (p.wentDown && !settingsOpen()) press(p.position);
    if (p.held && !settingsOpen()) hold(p.position);
    if (p.wentUp && !settingsOpen()) release(p.position);
}

void SwipeControl::press(eng::Vec2 screen) {
    if (trailSwipe) trailSwipe->setActive(false);
    startPos = screen;
    hit = {};
    hitCollider.reset();
    // Without a camera there is no world point under the finger, so nothing is picked.
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    point = eng::Vec3(cam->screenToWorld(screen), 0);
    if (!std::isfinite(point.x) || !std::isfinite(point.y)) return;  // nothing is drawn at infinity
    hit = pickAt(engine(), point.xy());
    hitCollider.reset(hit.collider);
}

void SwipeControl::hold(eng::Vec2 screen) {
    eng::Camera* cam = eng::Camera::main();
    if (trailSwipe && cam) {
        const eng::Vec2 w = cam->screenToWorld(screen);
        trailSwipe->transform().setPosition({w.x, w.y, 0});
        if (!trailSwipe->activeSelf()) trailSwipe->setActive(true);
        // Recorded now rather than at the trail's own tick, which may come earlier in the frame.
        if (auto* trail = trailSwipe->getComponent<eng::TrailRenderer>()) trail->record();
    }
    eng::GameObject* t = target();
    if (t && isPinTag(t->tag))
        if (KeyControl* key = targetKey()) key->playState("keyhold");
}

void SwipeControl::release(eng::Vec2 screen) {
    endPos = screen;
    eng::GameObject* t = target();
    if (!t) return;
    const std::string& tag = t->tag;
    if (tag == tags::kKeyTop || tag == tags::kKeyBottom)
        forceMove = endPos.y - startPos.y;
    else if (tag == tags::kKeyRight || tag == tags::kKeyLeft)
        forceMove = endPos.x - startPos.x;
    else
        return;
    KeyControl* key = targetKey();
    if (acceptsTravel(tag, endPos - startPos)) {
        if (MusicManager::Instance) MusicManager::Instance->DragKey_sound();
        if (key) {
            key->canMove = true;
            key->playState("keyidle");
        }
    } else if (key) {
        if (MusicManager::Instance) MusicManager::Instance->RefuseKey_sound();
        key->playState("keymovefalse");
    }
}
