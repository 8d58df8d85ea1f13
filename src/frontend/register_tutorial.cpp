/*
 * Makes the lesson's objects and its two steps reachable by name through the reflection registry.
 */
#include "engine/core/reflect.h"
#include "engine/physics/box_collider.h"
#include "frontend/TutorialManager.h"
#include "game_registry.h"

// Registers this subsystem's component types with the reflection registry.
void registerTutorialComponents() {
    // Step1 must run before Step2: it unlocks the second pin and moves the hint there.
    eng::registry()
        .component<TutorialManager>("TutorialManager")
        .field("key2", &TutorialManager::key2)
        .field("maskKey2", &TutorialManager::maskKey2)
        .field("handTuto1", &TutorialManager::handTuto1)
        .field("handTuto2", &TutorialManager::handTuto2)
        .op("Step1", &TutorialManager::Step1)
        .op("Step2", &TutorialManager::Step2);
}
