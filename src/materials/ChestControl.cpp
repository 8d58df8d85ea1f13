/*
 * Turns a chest's contacts into a tag change, a sound or a lost level. The landing check runs
 * before the lava check, so one contact can do both.
 */
#include "materials/ChestControl.h"

#include "frontend/MusicManager.h"
#include "level/Layers.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
#include "level/Tags.h"
#include "materials/MaterialRules.h"

namespace {
void dropSound() {
    if (MusicManager::Instance) MusicManager::Instance->Chest_Drop();
}
}  // namespace

void ChestControl::InitData() { isDie = false; }

void ChestControl::onContactBegin(const eng::Contact& c) {
    if (!c.other) return;
    eng::GameObject& self = gameObject();
    materials::noteLanding(c);
    // A chest hanging on a rope stays deadly until it touches something else.
    if ((self.compareTag(tags::kStoneDrop) || self.compareTag(tags::kWallBorder)) &&
        !c.other->compareTag(tags::kCord)) {
        // Later contacts no longer match the condition, so this drop sound plays once.
        self.tag = tags::kUntagged;
        dropSound();
    }
    if (!isDie && c.other->layer == layers::kLava) {
        dropSound();
        // isDie stays false when the loss is refused, so another lava contact tries again.
        if (rules::loseLevel()) {
            LevelLoss::record(LossCause::ChestInLava);
            isDie = true;
        }
    }
}
