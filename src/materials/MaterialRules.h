#pragma once
#include "engine/core/math.h"

// What the materials share: the physics layers they test by number and the small steps
// that several of them take.
namespace materials {

constexpr int kLavaLayer = 8;      // kills characters, turns water to stone, swallows the chest
constexpr int kGroundLayer = 10;   // a falling stone lands here for good
constexpr int kSupportLayer = 11;  // pins: a stone rests on them until they are pulled away

// Takes a "ParticleStone" burst from the object pool and shows it at a world point.
// Does nothing when there is no pool or it has none to give.
void showStoneBurst(eng::Vec3 worldPos);

}  // namespace materials
