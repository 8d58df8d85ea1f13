#pragma once
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace eng {
class Engine;
class GameObject;
}  // namespace eng

namespace levelcheck {

// Where a pin is drawn, in world units: the corners of its rod and of the square around its grip
// ring. Empty for an object without the pin look.
std::vector<eng::Vec2> drawnPinOutline(eng::GameObject& pin);

// The active pins of the map in play whose rod or ring is not wholly on the screen, each named
// with how many pixels it reaches out.
std::vector<std::string> pinsOutOfView(eng::Engine& engine);

}  // namespace levelcheck
