#include "game_registry.h"

void registerGameComponents() {}
