#pragma once
#include <string>

#include "engine/render/renderer.h"

namespace eng {

// Marks a fluid particle. The render module gathers every shown particle of one liquid and draws
// them together as one surface (not as separate balls), in the draw order of the first of them.
//
//   { "type": "LiquidRenderer", "liquid": "water", "radius": 0 }
//
// liquid: the name of its look in the looks library (a name it does not know draws in the first
// liquid look it was given). radius 0 takes the particle's circle collider radius (with the
// object's scale), or 0.1 units without one. `color` tints the look.
class LiquidRenderer : public Renderer {
public:
    std::string liquid = "water";
    float radius = 0;  ///< local units

    /// World radius the particle is drawn with.
    float worldRadius() const;
    Bounds localBounds() const override;
    void record(WorldRecorder& r) override { r.liquid(*this); }
    void gather(WorldRecorder& r) override { r.gatherLiquid(*this); }
};

void registerLiquidRenderer();

}  // namespace eng
