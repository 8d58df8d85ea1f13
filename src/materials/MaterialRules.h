#pragma once
#include "engine/core/math.h"

namespace eng {
struct Contact;
}

// The small steps that several materials take.
namespace materials {

// Takes a "ParticleStone" burst from the object pool and shows it at a world point.
// Does nothing when there is no pool or it has none to give.
void showStoneBurst(eng::Vec3 worldPos);

// A falling stone or the chest touched something: when that is a surface (not a liquid, gas or
// character) and the touch was hard enough, the view shakes.
void noteLanding(const eng::Contact& c);

}  // namespace materials
