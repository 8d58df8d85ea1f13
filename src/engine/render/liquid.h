#pragma once
#include <vector>

#include "engine/render/surface.h"

namespace eng::gfx {

enum class LiquidLook { Water, Lava };

// All particles of one liquid, in surface pixels, to be drawn as one surface.
struct LiquidLayer {
    LiquidLook look = LiquidLook::Water;
    std::vector<Vec2> particles;  // centres, pixels (y down)
    float radius = 6;             // particle radius, pixels
    float time = 0;               // seconds, moves the texture
    Color tint{1, 1, 1, 1};       // multiplies the look's colours
};

// Draws a liquid the metaball way: every particle adds a smooth bump to a coarse density field,
// the field is interpolated per pixel and cut at a threshold, so neighbouring particles melt into
// one body with a smooth, anti-aliased edge. The shading reads depth (how far above the threshold)
// and the field's slope: water gets a pale rim on its upper surface and slow ripple light, lava a
// dark drifting crust over a glowing body. Reused scratch memory lives in the drawer.
class LiquidDrawer {
public:
    // prepare + shade of the whole clip.
    void draw(Surface& s, const IRect& clip, const LiquidLayer& layer);
    // Builds the density field of a layer inside clip (the layer must outlive shade()).
    void prepare(const IRect& clip, const LiquidLayer& layer);
    // Shades the rows of the prepared layer that fall inside band; bands may be shaded from
    // several threads at once.
    void shade(Surface& s, const IRect& band) const;

    // The field cell size used for a particle radius (pixels); exposed for tests of coverage.
    static int cellSize(float radius);

private:
    std::vector<float> field_;
    std::vector<float> noise_;
    const LiquidLayer* layer_ = nullptr;
    bool ready_ = false;
    IRect region_;
    int cell_ = 2, gw_ = 0, gh_ = 0;
    float reach_ = 1, miny_ = 0, maxy_ = 0;
};

}  // namespace eng::gfx
