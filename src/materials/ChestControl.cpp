#include "materials/ChestControl.h"

#include "frontend/MusicManager.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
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
    // A chest hanging on a rope stays deadly until it touches something else.
    if ((self.compareTag("StoneDrop") || self.compareTag("WallBorder")) && !c.other->compareTag("Cord")) {
        self.tag = "Untagged";
        dropSound();
    }
    if (!isDie && c.other->layer == materials::kLavaLayer) {
        dropSound();
        if (rules::loseLevel()) {
            LevelLoss::record(LossCause::ChestInLava);
            isDie = true;
        }
    }
}
