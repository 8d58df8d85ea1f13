#pragma once
#include "engine/core/math.h"

// The small steps that several materials take.
namespace materials {

// Takes a "ParticleStone" burst from the object pool and shows it at a world point.
// Does nothing when there is no pool or it has none to give.
void showStoneBurst(eng::Vec3 worldPos);

}  // namespace materials
