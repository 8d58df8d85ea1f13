#pragma once

// Registers every game component type, field and operation with the reflection registry.
void registerGameComponents();
