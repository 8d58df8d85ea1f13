#pragma once
#include <optional>

#include "engine/core/math.h"

namespace eng {
class GameObject;
class ShapeRenderer;
}  // namespace eng

// Where a pin is drawn, in world units: its bar and, at its handle end, its ring. A press is
// given to the pin whose drawing is nearest, so this follows the proportions of the pin look.
struct PinShape {
    eng::Vec2 centre;         // middle of the bar
    eng::Vec2 axis{0, 1};     // unit, along the bar toward the handle (the long axis without one)
    float halfLength = 0;     // along axis
    float halfThickness = 0;  // across it
    bool hasRing = false;
    eng::Vec2 ringCentre;
    float ringRadius = 0;  // outer edge of the ring

    // The drawing of the pin from the "pin" shape on it or below it; nullopt without one.
    static std::optional<PinShape> of(eng::GameObject& pin);
    // The first "pin" shape on the pin or below it, or nullptr; and the drawing from it.
    static const eng::ShapeRenderer* drawingOf(eng::GameObject& pin);
    static PinShape of(const eng::ShapeRenderer& drawing);

    // Distance from a world point to the drawn bar or ring; 0 on either.
    float distanceTo(eng::Vec2 p) const;
    // The unit direction from the bar's centre toward the ring; the bar's axis without a ring.
    eng::Vec2 towardHandle() const { return axis; }
};
