/*
 * Binds the component's four fields to their names in the reflection registry, so content can fill
 * them.
 */
#include "level/LevelSolution.h"

#include "engine/core/reflect.h"

void registerLevelSolution() {
    eng::registry()
        .component<LevelSolution>("LevelSolution")
        .field("solution", &LevelSolution::solution)
        .field("losing", &LevelSolution::losing)
        .field("idea", &LevelSolution::idea)
        .field("hint", &LevelSolution::hint);
}
