#include "game_registry.h"

// Registers this subsystem's component types with the reflection registry.
void registerDataComponents() {}
