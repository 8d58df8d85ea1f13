#include "pins/KeyControl.h"

#include <algorithm>
#include <cmath>

#include "characters/HeroController.h"
#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "frontend/TutorialManager.h"
#include "level/GameController.h"
#include "level/LevelRules.h"
#include "level/MapController.h"

namespace {

void startHero() {
    GameController* gc = GameController::Instance;
    if (!gc || !gc->objPlayer) return;
    if (auto* hero = gc->objPlayer->getComponent<HeroController>()) hero->isRun = true;
}

// The smallest touch area across in world units (0: no camera to tell). It is the same for every
// pin, and the pins of a map all start in the frame after its arrival: they share one answer in
// that frame.
float smallestTouchWorld() {
    struct Kept {
        const eng::Engine* engine = nullptr;
        eng::WeakLife map;  // the engine's map, alive: the engine is the one that asked
        long long frame = -1;
        float world = 0;
    };
    static Kept kept;
    const eng::Engine* engine = eng::Engine::current();
    const MapController* map = MapController::Instance;
    const long long frame = engine ? engine->time().frameCount : -1;
    if (map && engine == kept.engine && frame == kept.frame && kept.map.lock() == map->lifeToken()) return kept.world;
    float world = 0;
    if (eng::Camera* cam = eng::Camera::main()) {
        const eng::Vec2 screen = cam->screenSize();
        if (screen.y > 0) {
            const eng::UiSystem* ui = eng::UiSystem::current();
            const float uiScale =
                ui ? ui->scale() : std::min(screen.x / eng::UiSystem::kRefWidth, screen.y / eng::UiSystem::kRefHeight);
            world = KeyControl::kMinTouchRefPixels * uiScale * cam->viewSize().y / screen.y;
        }
    }
    if (map) kept = {engine, map->lifeToken(), frame, world};
    return world;
}

}  // namespace

void KeyControl::ClampTutorial() {
    DataParam::tutorial = DataParam::keptTutorial(DataParam::tutorial);
    // Every pin of a map asks at its start; the store is set only when it holds another value.
    eng::PrefStore& prefs = eng::engine().prefs();
    const std::string key = DataParam::TUTORIAL;
    const auto& ints = prefs.ints();
    if (auto it = ints.find(key); it == ints.end() || it->second != DataParam::tutorial)
        prefs.setInt(key, DataParam::tutorial);
}

void KeyControl::onCreate() {
    // A pin drawn as a thin solid bar alone is hard to hit with a finger: give it a trigger of
    // the bar's shape to widen at the start; the solid bar keeps holding what it holds. Done
    // at creation so that the tutorial's set-up already finds it.
    eng::BoxCollider* bar = nullptr;
    for (const auto& c : gameObject().components()) {
        auto* box = eng::componentAs<eng::BoxCollider>(c.get());
        if (!box) continue;
        if (box->isTrigger()) return;
        if (!bar) bar = box;
    }
    if (!bar) return;
    eng::ColliderDef def;
    def.isTrigger = true;
    def.offset = bar->offset();
    gameObject().addComponent<eng::BoxCollider>(bar->size(), def);
}

void KeyControl::onStart() {
    ClampTutorial();
    widenTouchArea();
}

void KeyControl::playState(const std::string& state) {
    if (allAnim) allAnim->play(state);
}

eng::BoxCollider* KeyControl::touchCollider() const {
    eng::BoxCollider* first = nullptr;
    for (const auto& c : gameObject().components()) {
        auto* box = eng::componentAs<eng::BoxCollider>(c.get());
        if (!box) continue;
        if (box->isTrigger()) return box;
        if (!first) first = box;
    }
    return first;
}

void KeyControl::widenTouchArea() {
    eng::BoxCollider* touch = touchCollider();
    if (!touch || !touch->isTrigger()) return;
    const float minWorld = smallestTouchWorld();
    if (minWorld <= 0) return;
    const eng::Vec3 scale = transform().lossyScale();
    const float sx = std::fabs(scale.x), sy = std::fabs(scale.y);
    if (sx <= 0 || sy <= 0) return;
    const eng::Vec2 size = touch->size();
    const eng::Vec2 wanted{std::max(size.x, minWorld / sx), std::max(size.y, minWorld / sy)};
    if (wanted.x != size.x || wanted.y != size.y) touch->setSize(wanted);
}

void KeyControl::onUpdate() {
    // Once the outcome is known the level stands still: no pin flies on behind its panel.
    if (isKeyPov || !canMove || rules::outcomeKnown()) return;
    const eng::Vec2 down = transform().transformDirection({0, -1});
    transform().translate(eng::Vec3(down * (kFlySpeed * eng::deltaTime()), 0));
}

void KeyControl::onLeftView() {
    if (canMove && DataParam::currentlevel <= 0) {
        if (TutorialManager* tut = TutorialManager::Instance) {
            if (DataParam::tutorial == 0)
                tut->Step1();
            else if (DataParam::tutorial == 1)
                tut->Step2();
        }
    }
    canMove = false;
    gameObject().setActive(false);
    CheckKeyPriority();
    if (MapController::Instance && rules::winningPinsGone()) startHero();
}

void KeyControl::CheckKeyPriority() {
    if (rules::alternativePinsGone()) startHero();
}
