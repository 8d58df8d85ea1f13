/*
 * Runs the nine subsystems' registration functions in a fixed order, so one call covers them all.
 */
#include "game_registry.h"

void registerGameComponents() {
    registerDataComponents();
    registerLevelComponents();
    registerPinsComponents();
    registerHeroComponents();
    registerEnemiesComponents();
    registerMaterialsComponents();
    registerFrontendComponents();
    registerTutorialComponents();
    registerServicesComponents();
}
