#pragma once
#include <string>

#include "engine/render/renderer.h"

namespace eng {

// Marks a fluid particle. The render module gathers every shown particle of one liquid and draws
// them together as one surface (not as separate balls), in the draw order of the first of them.
//
//   { "type": "LiquidRenderer", "liquid": "water", "radius": 0 }
//
// liquid: "water" or "lava" (anything else draws as water). radius 0 takes the particle's circle
// collider radius (with the object's scale), or 0.1 units without one. `color` tints the look.
class LiquidRenderer : public Renderer {
public:
    std::string liquid = "water";
    float radius = 0;  // local units

    bool isLava() const { return liquid == "lava"; }
    // World radius the particle is drawn with.
    float worldRadius() const;
    Bounds localBounds() const override;
};

void registerLiquidRenderer();

}  // namespace eng
