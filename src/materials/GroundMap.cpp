#include "materials/GroundMap.h"

#include <string_view>

#include "characters/HeroController.h"
#include "level/GameController.h"
#include "level/LevelRules.h"
#include "materials/MaterialRules.h"

void GroundMap::onContactBegin(const eng::Contact& c) {
    if (!c.other) return;
    // Goals are known by name, not by tag. Compared as views, so that the many other names a map's
    // first steps bring (its water and lava landing) are told apart by their length alone.
    const std::string_view name = c.other->name;
    if (name != "gold" && name != "chest") return;
    GameController* gc = GameController::Instance;
    if (!gc || !gc->objPlayer) return;
    HeroController* hero = gc->objPlayer->getComponent<HeroController>();
    if (!hero || hero->isRun) return;
    if (!rules::winningPinsGone()) return;
    hero->isRun = true;
}
