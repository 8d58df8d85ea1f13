#pragma once

// One function per subsystem, each in its folder's register_*.cpp.
void registerDataComponents();
void registerLevelComponents();
void registerPinsComponents();
void registerHeroComponents();
void registerEnemiesComponents();
void registerMaterialsComponents();
void registerFrontendComponents();
void registerTutorialComponents();
void registerServicesComponents();

// Registers every game component type, field and operation with the reflection registry.
void registerGameComponents();
