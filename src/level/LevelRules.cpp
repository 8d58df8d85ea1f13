/*
 * Decides the level's outcome once and reports whether its pins are released. The state lives in
 * GameController and the pin lists in MapController, so these functions keep nothing themselves.
 */
#include "level/LevelRules.h"

#include <algorithm>
#include <vector>

#include "engine/core/object.h"
#include "level/GameController.h"
#include "level/MapController.h"

namespace rules {

namespace {

bool allGone(const std::vector<eng::GameObject*>& pins) {
    // A missing entry blocks nothing.
    return std::none_of(pins.begin(), pins.end(), [](eng::GameObject* o) { return o && o->activeInHierarchy(); });
}

}  // namespace

bool decided() {
    return GameController::stateGame == GameController::StateGame::Win ||
           GameController::stateGame == GameController::StateGame::Lose;
}

bool outcomeKnown() {
    if (decided()) return true;
    const GameController* gc = GameController::Instance;
    return gc && (gc->isWin || gc->isLose);
}

bool loseLevel() {
    if (decided()) return false;
    // Set before LoseState, whose delayed popup does nothing unless the state is Lose.
    GameController::stateGame = GameController::StateGame::Lose;
    if (GameController::Instance) GameController::Instance->LoseState();
    return true;
}

bool winLevel() {
    if (decided()) return false;
    GameController::stateGame = GameController::StateGame::Win;
    if (GameController::Instance) GameController::Instance->WinState();
    return true;
}

bool winningPinsGone() {
    const MapController* map = MapController::Instance;
    return !map || allGone(map->lstKeyWin);
}

bool alternativePinsGone() {
    const MapController* map = MapController::Instance;
    // An empty list must be excluded here, or allGone would report an alternative the map does not
    // have.
    return map && !map->lstKeyWin2.empty() && allGone(map->lstKeyWin2);
}

}  // namespace rules
