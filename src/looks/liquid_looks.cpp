#include <algorithm>
#include <cmath>
#include <vector>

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

// Water's surface: small wave crests where nothing lies above a particle, drifting slowly, so
// water reads as water by its shape and not by its colour alone.
void drawWaterWaves(Painter& p, const std::vector<Vec2>& pts, float radius, double now) {
    p.setTransform({});
    const float cell = std::max(1.0f, radius * 1.6f);
    auto key = [&](Vec2 q) {
        return (static_cast<long long>(std::floor(q.x / cell)) << 32) ^
               static_cast<long long>(std::floor(q.y / cell) + 1e6);
    };
    // The cells that hold water, sorted for lookups: hundreds of particles every picture.
    std::vector<long long> filled;
    filled.reserve(pts.size());
    for (Vec2 q : pts) filled.push_back(key(q));
    std::sort(filled.begin(), filled.end());
    const float w = std::max(1.5f, radius * 0.35f);
    std::vector<Vec2> crest;
    for (size_t i = 0; i < pts.size(); i += 3) {
        const Vec2 q = pts[i];
        // Pixels are y down: the cell above is one cell less in y.
        if (std::binary_search(filled.begin(), filled.end(), key({q.x, q.y - cell}))) continue;
        const float phase = static_cast<float>(now) * 2.2f + q.x * 0.07f;
        const Vec2 c{q.x, q.y - radius * 0.9f + std::sin(phase) * radius * 0.15f};
        crest.clear();
        for (int k = 0; k <= 8; ++k) {
            const float a = eng::kPi * (1.15f + 0.7f * static_cast<float>(k) / 8.0f);
            crest.push_back({c.x + std::cos(a) * radius * 1.3f, c.y + std::sin(a) * radius * 0.8f + radius * 0.8f});
        }
        p.polyline(crest, w, Paint::solid(colors::withAlpha(palette().waterRim, 0.9f)));
    }
}

}  // namespace

void registerLiquidLooks(eng::looks::Library& lib) {
    const Palette& c = palette();
    // Water first: a liquid name the library does not know draws as water.
    eng::looks::LiquidLook water;
    water.shading = eng::gfx::LiquidShading::Rippled;
    water.colors = {c.water, c.waterDeep, c.waterRim, c.waterEdge, c.lavaCrust, 0.9f};
    water.over = drawWaterWaves;
    lib.addLiquid("water", water);
    eng::looks::LiquidLook lava;
    lava.shading = eng::gfx::LiquidShading::Crusted;
    lava.colors = {c.lava, c.lava, c.lavaHot, c.lavaEdge, c.lavaCrust, 1.0f};
    lava.over = drawLavaBubbles;
    lib.addLiquid("lava", lava);
}

}  // namespace looks
