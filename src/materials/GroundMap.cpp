#include "materials/GroundMap.h"

#include "characters/HeroController.h"
#include "level/GameController.h"
#include "level/LevelRules.h"
#include "materials/MaterialRules.h"

void GroundMap::onContactBegin(const eng::Contact& c) {
    if (!c.other) return;
    // Goals are known by name, not by tag.
    if (c.other->name != "gold" && c.other->name != "chest") return;
    GameController* gc = GameController::Instance;
    if (!gc || !gc->objPlayer) return;
    HeroController* hero = gc->objPlayer->getComponent<HeroController>();
    if (!hero || hero->isRun) return;
    if (!rules::winningPinsGone()) return;
    hero->isRun = true;
}
