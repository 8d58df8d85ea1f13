#include "data/SaveData.h"
#include "engine/core/reflect.h"
#include "game_registry.h"

// Registers this subsystem's component types with the reflection registry.
void registerDataComponents() { eng::registry().component<SaveData>("SaveData"); }
