#include "materials/GoldCollison.h"

#include "level/GameController.h"
#include "level/Layers.h"
#include "materials/MaterialRules.h"

void GoldCollison::onContactBegin(const eng::Contact& c) {
    if (!c.other || c.other->layer != layers::kLava) return;
    // Gold touching several lava particles in one step is swallowed once.
    if (!gameObject().activeInHierarchy()) return;
    // The level controller loses the level after its delay unless it is decided by then.
    if (GameController::Instance) GameController::Instance->isLose = true;
    InssParticleStone(transform());
}

void GoldCollison::InssParticleStone(eng::Transform& spawn) {
    materials::showStoneBurst(spawn.position());
    gameObject().setActive(false);
}
