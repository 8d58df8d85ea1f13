#include "materials/StoneDrop.h"

#include "frontend/MusicManager.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
#include "materials/MaterialRules.h"

namespace {
void dropSound() {
    if (MusicManager::Instance) MusicManager::Instance->Chest_Drop();
}
}  // namespace

void StoneDrop::onContactBegin(const eng::Contact& c) {
    if (!c.other) return;
    eng::GameObject& other = *c.other;
    eng::GameObject& self = gameObject();
    // The rules are tested one after another; a touch can match more than one.
    if (other.layer == materials::kSupportLayer || other.compareTag("Stone")) {
        self.tag = "Untagged";
        dropSound();
    }
    if (other.layer == materials::kGroundLayer && !isConvert) {
        isConvert = true;
        self.tag = "Untagged";
        dropSound();
    }
    if (other.layer == materials::kLavaLayer && self.name == "chest") {
        dropSound();
        if (rules::loseLevel()) LevelLoss::record(LossCause::ChestInLava);
    }
    if (other.layer == materials::kGroundLayer || other.layer == materials::kLavaLayer) self.tag = "Stone";
}

void StoneDrop::onContactEnd(const eng::Contact& c) {
    if (isConvert || !c.other) return;
    // The support it rested on has gone: it falls, and kills what it falls on.
    if (c.other->layer == materials::kSupportLayer) gameObject().tag = "StoneDrop";
}
