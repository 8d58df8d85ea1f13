#include "frontend/TutorialManager.h"

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/pref_store.h"
#include "pins/KeyControl.h"

TutorialManager* TutorialManager::Instance = nullptr;

namespace {
void show(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void enable(eng::Collider* c, bool on) {
    if (c) c->setEnabled(on);
}
}  // namespace

void TutorialManager::onCreate() { Instance = this; }

void TutorialManager::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

eng::Collider* TutorialManager::key2Collider() const {
    if (!key2) return nullptr;
    // The collider a press picks the pin by; a pin's solid bar must keep holding what it holds.
    if (auto* key = key2->getComponent<KeyControl>()) return key->touchCollider();
    return key2->getComponent<eng::BoxCollider>();
}

void TutorialManager::onStart() {
    // The pins of this level write the progress into the store when they start, and the
    // engine may start them after this component. Writing it the same way first makes the
    // set-up read what they will write whatever the order: a finished lesson whose last step
    // has not been saved yet must not lock the second pin again, since no step would free it.
    KeyControl::ClampTutorial();
    const int stored = engine().prefs().getInt(DataParam::TUTORIAL, 0);
    if (stored <= 0) {
        show(handTuto2, false);
        show(handTuto1, true);
        enable(maskKey2, true);
        enable(key2Collider(), false);
    } else {
        enable(key2Collider(), true);
        enable(maskKey2, false);
        show(handTuto2, false);
        show(handTuto1, false);
    }
}

void TutorialManager::Step1() {
    DataParam::tutorial += 1;
    enable(key2Collider(), true);
    enable(maskKey2, false);
    show(handTuto1, false);
    show(handTuto2, true);
}

void TutorialManager::Step2() {
    DataParam::tutorial += 1;
    // A finished lesson is never asked again, even if the game dies before the level ends.
    PlayerRecord::save();
    show(handTuto1, false);
    show(handTuto2, false);
}
