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

}  // namespace

void KeyControl::ClampTutorial() {
    DataParam::tutorial = DataParam::keptTutorial(DataParam::tutorial);
    eng::engine().prefs().setInt(DataParam::TUTORIAL, DataParam::tutorial);
}

void KeyControl::onCreate() {
    // A pin drawn as a thin solid bar alone is hard to hit with a finger: give it a trigger of
    // the bar's shape to widen at the start; the solid bar keeps holding what it holds. Done
    // at creation so that the tutorial's set-up already finds it.
    if (touchCollider() && touchCollider()->isTrigger()) return;
    auto boxes = gameObject().getComponents<eng::BoxCollider>();
    if (boxes.empty()) return;
    eng::ColliderDef def;
    def.isTrigger = true;
    def.offset = boxes.front()->offset();
    gameObject().addComponent<eng::BoxCollider>(boxes.front()->size(), def);
}

void KeyControl::onStart() {
    ClampTutorial();
    widenTouchArea();
}

void KeyControl::playState(const std::string& state) {
    if (allAnim) allAnim->play(state);
}

eng::BoxCollider* KeyControl::touchCollider() const {
    auto boxes = gameObject().getComponents<eng::BoxCollider>();
    for (auto* b : boxes)
        if (b->isTrigger()) return b;
    return boxes.empty() ? nullptr : boxes.front();
}

void KeyControl::widenTouchArea() {
    eng::Camera* cam = eng::Camera::main();
    if (!cam) return;
    eng::BoxCollider* touch = touchCollider();
    if (!touch || !touch->isTrigger()) return;
    const eng::Vec2 screen = cam->screenSize();
    if (screen.y <= 0) return;
    const eng::UiSystem* ui = eng::UiSystem::current();
    const float uiScale =
        ui ? ui->scale() : std::min(screen.x / eng::UiSystem::kRefWidth, screen.y / eng::UiSystem::kRefHeight);
    const float minWorld = kMinTouchRefPixels * uiScale * cam->viewSize().y / screen.y;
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
