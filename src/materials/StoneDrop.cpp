#include "materials/StoneDrop.h"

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

void StoneDrop::onContactBegin(const eng::Contact& c) {
    if (!c.other) return;
    eng::GameObject& other = *c.other;
    eng::GameObject& self = gameObject();
    materials::noteLanding(c);
    // The rules are tested one after another; a touch can match more than one.
    if (other.layer == layers::kPin || other.compareTag(tags::kStone)) {
        self.tag = tags::kUntagged;
        dropSound();
    }
    if (other.layer == layers::kGround && !isConvert) {
        isConvert = true;
        self.tag = tags::kUntagged;
        dropSound();
    }
    if (other.layer == layers::kLava && self.name == "chest") {
        dropSound();
        if (rules::loseLevel()) LevelLoss::record(LossCause::ChestInLava);
    }
    if (other.layer == layers::kGround || other.layer == layers::kLava) self.tag = tags::kStone;
}

void StoneDrop::onContactEnd(const eng::Contact& c) {
    if (isConvert || !c.other) return;
    // The support it rested on has gone: it falls, and kills what it falls on.
    if (c.other->layer == layers::kPin) gameObject().tag = tags::kStoneDrop;
}
