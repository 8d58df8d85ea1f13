/*
 * Handles the princess's rescue and death, both decided in onOverlapBegin. Meeting the hero only
 * plays a sound and sets "TypeStatus" to 1, while a deadly overlap takes effect only if
 * rules::loseLevel accepts the loss. Instance is set at creation so that Enemy1 and HeroController
 * can find her.
 */
#include "characters/PrincessControl.h"

#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "frontend/MusicManager.h"
#include "level/Layers.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
#include "level/MapController.h"
#include "level/Tags.h"
#include "materials/MaterialRules.h"

PrincessControl* PrincessControl::Instance = nullptr;

void PrincessControl::onCreate() { Instance = this; }

void PrincessControl::onDestroy() {
    // If a newer princess has already taken Instance, destroying the older one must not clear it.
    if (Instance == this) Instance = nullptr;
}

void PrincessControl::InitData() {
    if (allAnim) {
        allAnim->setInteger("TypeStatus", 0);
        allAnim->setBool("isDie", false);
    }
    isDie = false;
}

void PrincessControl::onOverlapBegin(eng::Collider& other) {
    if (isDie) return;
    eng::GameObject& o = other.gameObject();
    if (o.compareTag(tags::kHero)) {
        // The hero's own overlap rule wins the level; here she only shows she is saved.
        if (MusicManager::Instance) MusicManager::Instance->RescuePrincess();
        if (allAnim) allAnim->setInteger("TypeStatus", 1);
    }
    // Gas is not among these: she is immune to it.
    if (o.layer == layers::kLava || o.compareTag(tags::kStoneDrop) || o.compareTag(tags::kBoxEneAtk)) {
        // Asked first on purpose: when it returns false, no cause is recorded and she stays alive.
        if (!rules::loseLevel()) return;
        LevelLoss::record(LossCause::PrincessDied);
        isDie = true;
        if (allAnim) allAnim->setBool("isDie", true);
        if (MusicManager::Instance) MusicManager::Instance->PrincessDie();
    }
}

void PrincessControl::onUpdate() { MapController::keepInsideFrame(gameObject()); }
