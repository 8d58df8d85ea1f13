#pragma once
#include <vector>

#include "engine/render/surface.h"

namespace eng::gfx {

// Rippled: a pale rim on the upper surface and slow wavy light lines through the body.
// Crusted: a dark drifting crust with glowing cracks over a bright body.
enum class LiquidShading { Rippled, Crusted };

// A liquid's colours; the tint of its layer multiplies them.
struct LiquidColors {
    Color body{0.25f, 0.63f, 1, 1};
    Color deep{0.13f, 0.44f, 0.86f, 1};   ///< the body far below the top
    Color rim{0.77f, 0.93f, 1, 1};        ///< light on the upper surface and in the ripples (crusted: the glow)
    Color edge{0.09f, 0.31f, 0.67f, 1};   ///< the outline
    Color crust{0.43f, 0.12f, 0.05f, 1};  ///< crusted only
    float opacity = 1;
};

// All particles of one liquid, in surface pixels, to be drawn as one surface.
struct LiquidLayer {
    LiquidShading shading = LiquidShading::Rippled;
    LiquidColors colors;
    std::vector<Vec2> particles;  ///< centres, pixels (y down)
    float radius = 6;             ///< particle radius, pixels
    float time = 0;               ///< seconds, moves the texture
    Color tint{1, 1, 1, 1};       ///< multiplies the look's colours
};

// Draws a liquid the metaball way: every particle adds a smooth bump to a coarse density field,
// the field is interpolated per pixel and cut at a threshold, so neighbouring particles melt into
// one body with a smooth, anti-aliased edge. The shading reads depth (how far above the threshold)
// and the field's slope: a rippled liquid gets a pale rim on its upper surface and slow ripple light,
// a crusted one a dark drifting crust over a glowing body. Reused scratch memory lives in the drawer.
class LiquidDrawer {
public:
    /// What shading a band works in: the field and noise rows it reads, and a row's samples. One
    /// per drawing thread; it keeps its memory from band to band.
    struct Rows {
        std::vector<float> field, noise, col, dcol, nrow;
    };
    /// prepare + shade of the whole clip.
    void draw(Surface& s, const IRect& clip, const LiquidLayer& layer);
    /// Settles where the layer's field lies inside clip (the layer must outlive shade()).
    void prepare(const IRect& clip, const LiquidLayer& layer);
    /// Shades the rows of the prepared layer that fall inside band. Each band makes the part of
    /// the density field its rows read, so bands share nothing but the particles and may be
    /// shaded from several threads at once (each with its own rows); every field cell sums the
    /// same particles in the same order whatever the band, so the pixels never depend on the split.
    void shade(Surface& s, const IRect& band, Rows& rows) const;

    /// The pixels a layer can colour (whatever the clip): its particles' box grown by their reach.
    static IRect reach(const LiquidLayer& layer);

    /// The field cell size used for a particle radius (pixels); exposed for tests of coverage.
    static int cellSize(float radius);

private:
    Rows own_;  ///< draw()'s
    const LiquidLayer* layer_ = nullptr;
    bool ready_ = false;
    IRect region_;
    int cell_ = 2, gw_ = 0, gh_ = 0;
    float reach_ = 1, miny_ = 0, maxy_ = 0;
};

}  // namespace eng::gfx
