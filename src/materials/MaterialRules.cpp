#include "materials/MaterialRules.h"

#include "engine/core/object.h"
#include "level/GameController.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"

namespace materials {

void showStoneBurst(eng::Vec3 worldPos) {
    if (!ObjectPooler::sharedInstance) return;
    eng::GameObject* burst = ObjectPooler::sharedInstance->GetPooledObject("ParticleStone");
    if (!burst) return;
    burst->transform().setPosition(worldPos);
    burst->setActive(true);
}

bool winningPinsGone() {
    MapController* map = MapController::Instance;
    if (!map) return true;
    for (auto& pin : map->lstKeyWin)
        if (pin && pin->activeInHierarchy()) return false;
    return true;
}

bool levelDecided() {
    return GameController::stateGame == GameController::StateGame::Win ||
           GameController::stateGame == GameController::StateGame::Lose;
}

bool loseLevel() {
    if (levelDecided()) return false;
    GameController::stateGame = GameController::StateGame::Lose;
    if (GameController::Instance) GameController::Instance->LoseState();
    return true;
}

}  // namespace materials
