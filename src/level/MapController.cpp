/*
 * Stands the princess at her start by borrowing her from the object pool, and pushes characters
 * back between the map's two frame walls. onCreate publishes the map in Instance and asks the pool
 * to build her ahead, so that InssPrince, run from onStart, may find her ready. keepInsideFrame
 * measures the walls and the body with solidSpan and corrects only x.
 */
#include "level/MapController.h"

#include <cmath>

#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "level/ObjectPooler.h"
#include "level/Tags.h"

MapController* MapController::Instance = nullptr;

void MapController::onCreate() {
    Instance = this;
    // The princess is taken from the pool when the map starts, the frame after this one: she is
    // built meanwhile, off the main thread.
    if (spawnPrince && spawnPrince->activeSelf() && ObjectPooler::sharedInstance)
        ObjectPooler::sharedInstance->buildAhead(tags::kPrincess);
}

void MapController::onDestroy() {
    // A map created before this one is destroyed has already taken Instance, and must keep it.
    if (Instance == this) Instance = nullptr;
}

void MapController::onStart() { InssPrince(); }

namespace {

// World x extent of an unrotated object's first solid box.
std::optional<std::pair<float, float>> solidSpan(const eng::GameObject& o) {
    // Triggers and disabled boxes are passed over. The absolute value keeps the span in
    // left-to-right order when a mirrored object has a negative x scale: at x 10 with scale -2,
    // offset 0.5 and size 1, the centre is 9 and the span 8 to 10.
    for (auto* box : o.getComponents<eng::BoxCollider>()) {
        if (box->isTrigger() || !box->enabled()) continue;
        const float sx = o.transform().lossyScale().x;
        const float centre = o.transform().position().x + box->offset().x * sx;
        const float half = std::fabs(box->size().x * sx) * 0.5f;
        return std::make_pair(centre - half, centre + half);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::pair<float, float>> MapController::frameInside() const {
    const eng::GameObject* a = gameObject().find("FrameL");
    const eng::GameObject* b = gameObject().find("FrameR");
    if (!a || !b) return std::nullopt;
    auto sa = solidSpan(*a), sb = solidSpan(*b);
    if (!sa || !sb) return std::nullopt;
    // Mirrored maps swap the two names; the walls' places decide.
    const auto& left = sa->first <= sb->first ? *sa : *sb;
    const auto& right = sa->first <= sb->first ? *sb : *sa;
    // Walls that touch or overlap leave no room between them, which counts as having no frame.
    if (left.second >= right.first) return std::nullopt;
    return std::make_pair(left.second, right.first);
}

void MapController::keepInsideFrame(eng::GameObject& character) {
    if (!Instance) return;
    const auto inside = Instance->frameInside();
    const auto body = solidSpan(character);
    if (!inside || !body) return;
    float shift = 0;
    if (body->first < inside->first)
        shift = inside->first - body->first;
    else if (body->second > inside->second)
        shift = inside->second - body->second;
    if (shift == 0) return;
    eng::Vec3 p = character.transform().position();
    p.x += shift;
    character.transform().setPosition(p);
    // Whatever carried him outward is spent against the wall.
    if (auto* rb = character.getComponent<eng::RigidBody>()) {
        // With the inside starting at -3 and the body at -3.4, shift is 0.4: a velocity x of -2
        // makes the product negative and is zeroed, while +2 already leads back inside and stays.
        const eng::Vec2 v = rb->velocity();
        if (v.x * shift < 0) rb->setVelocity({0, v.y});
    }
}

void MapController::InitData() { InssPrince(); }

void MapController::InssPrince() {
    if (!spawnPrince || !spawnPrince->activeSelf()) return;
    ObjectPooler* pool = ObjectPooler::sharedInstance;
    if (!pool) return;
    eng::GameObject* princess = pool->GetPooledObject(tags::kPrincess);
    if (!princess) return;
    princess->transform().setPosition(spawnPrince->transform().position());
    princess->transform().setLocalScale(spawnPrince->transform().localScale());
    princess->setActive(true);
}
