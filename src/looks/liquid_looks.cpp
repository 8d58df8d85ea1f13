#include <algorithm>
#include <cmath>

#include "engine/render/color_ops.h"
#include "engine/render/looks.h"
#include "looks/looks.h"
#include "looks/palette.h"

namespace looks {

namespace colors = eng::colors;
using eng::Vec2;
using eng::gfx::Paint;
using eng::gfx::Painter;

namespace {

// Lava bubbles: a few particles at a time swell a glowing ring that fades as it grows, each over
// well above a second, so the lava seethes without anything flashing.
void drawLavaBubbles(Painter& p, const std::vector<Vec2>& pts, float radius, double now) {
    p.setTransform({});
    const double period = 1.8;
    for (size_t i = 0; i < pts.size(); i += 13) {
        const double phase0 = std::fmod(static_cast<double>(i) * 0.618, 1.0);
        const double cycle = now / period + phase0;
        const float ph = static_cast<float>(cycle - std::floor(cycle));
        // Every other cycle the bubble rests, so they do not all run at once.
        if ((static_cast<long long>(std::floor(cycle)) + static_cast<long long>(i)) % 2) continue;
        const float r = radius * (0.5f + 1.3f * ph);
        const float a = 0.75f * (1 - ph) * std::min(1.0f, ph * 6);
        p.circle(pts[i], r, Paint::solid(colors::withAlpha(palette().lavaCrust, a * 0.6f)));
        p.strokeCircle(pts[i], r, std::max(1.2f, radius * 0.35f),
                       Paint::solid(colors::withAlpha(palette().lavaHot, a)));
    }
}

}  // namespace

void registerLiquidLooks(eng::looks::Library& lib) {
    const Palette& c = palette();
    // Water first: a liquid name the library does not know draws as water.
    eng::looks::LiquidLook water;
    water.shading = eng::gfx::LiquidShading::Rippled;
    water.colors = {c.water, c.waterDeep, c.waterRim, c.waterEdge, c.lavaCrust, 0.9f};
    lib.addLiquid("water", water);
    eng::looks::LiquidLook lava;
    lava.shading = eng::gfx::LiquidShading::Crusted;
    lava.colors = {c.lava, c.lava, c.lavaHot, c.lavaEdge, c.lavaCrust, 1.0f};
    lava.over = drawLavaBubbles;
    lib.addLiquid("lava", lava);
}

}  // namespace looks
