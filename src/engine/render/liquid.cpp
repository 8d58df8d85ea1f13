/*
 * Draws a cloud of particles as one smooth liquid body. Each particle adds a round bump to a
 * coarse grid of samples; pixels where the interpolated sum passes a threshold are painted, and
 * the sum's slope gives their distance from the edge for soft borders and highlights. prepare must
 * run first: it fixes the grid and remembers the layer. shade then paints a band of rows from that
 * shared state without changing it, keeping its working rows in the caller's scratch. The grid
 * hangs on the layer's clipped region, not on the band, so neighbouring bands meet without a seam.
 */
#include "engine/render/liquid.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "engine/render/raster.h"

namespace eng::gfx {

namespace {

constexpr int kNoiseStep = 4;

// Kernel reach as a multiple of the particle radius, and the cut: an isolated particle shows as
// a blob a little larger than itself, so touching particles merge without gaps.
constexpr float kReach = 2.5f;
constexpr float kThreshold = 0.5f;

struct SineTable {
    static constexpr int N = 1024;
    std::array<float, N> v{};
    SineTable() {
        for (int i = 0; i < N; ++i) v[static_cast<size_t>(i)] = std::sin(2 * kPi * static_cast<float>(i) / N);
    }
    float operator()(float rad) const {
        // N is a power of two, so the mask wraps whole turns away, for negative angles too; a
        // quarter turn lands near entry 256.
        int k = static_cast<int>(rad * (N / (2 * kPi)));
        return v[static_cast<size_t>(k & (N - 1))];
    }
};
const SineTable& sines() {
    static const SineTable t;
    return t;
}

// Smooth value noise on a 64 x 64 lattice that wraps, for the crust.
struct Noise {
    static constexpr int N = 64;
    std::array<float, N * N> v{};
    Noise() {
        // A fixed seed gives the same crust pattern in every run. It must not be zero, since
        // xorshift would then produce only zeros.
        std::uint32_t s = 0x9E3779B9u;
        for (auto& x : v) {
            s ^= s << 13;
            s ^= s >> 17;
            s ^= s << 5;
            x = static_cast<float>(s & 0xFFFF) / 65535.0f;
        }
    }
    float at(float x, float y) const {
        // Floor, not truncation, keeps negative coordinates continuous: x = -0.25 gives cell -1
        // with fraction 0.75, and the mask wraps -1 to 63.
        float fx = std::floor(x), fy = std::floor(y);
        int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
        float u = x - fx, w = y - fy;
        u = u * u * (3 - 2 * u);
        w = w * w * (3 - 2 * w);
        auto g = [&](int a, int b) { return v[static_cast<size_t>((a & (N - 1)) + (b & (N - 1)) * N)]; };
        float a = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * u;
        float b = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * u;
        return a + (b - a) * w;
    }
};
const Noise& noise() {
    static const Noise n;
    return n;
}

inline float sat(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
// Also works with a above b, where it rises as v falls: smooth(0.35, 0.1, n) is 0 at 0.35 and 1 at
// 0.1. The two must differ.
inline float smooth(float a, float b, float v) {
    float t = sat((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

struct Rgb {
    float r, g, b;
};
inline Rgb rgbOf(const Color& c, const Color& t) { return {c.r * t.r, c.g * t.g, c.b * t.b}; }
inline Rgb mixRgb(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}
inline Pixel pack(Rgb c) {
    auto ch = [](float v) { return static_cast<std::uint8_t>(sat(v) * 255.0f + 0.5f); };
    return packPixel(ch(c.r), ch(c.g), ch(c.b));
}

}  // namespace

// Larger particles make a gentler field, so their samples can lie farther apart: radius 4 gives 3
// pixels, radius 10 gives 7, held to 6.
int LiquidDrawer::cellSize(float radius) { return std::clamp(static_cast<int>(radius * 0.75f), 2, 6); }

void LiquidDrawer::draw(Surface& s, const IRect& clip, const LiquidLayer& L) {
    prepare(clip.intersect(s.rect()), L);
    shade(s, clip, own_);
}

namespace {
// The particles' box (broken ones left out) and the pixels their bumps reach; false: none to draw.
bool fieldBounds(const LiquidLayer& L, float& miny, float& maxy, IRect& region) {
    const float R = std::max(1.0f, L.radius) * kReach;
    float minx = 1e30f, maxx = -1e30f;
    miny = 1e30f;
    maxy = -1e30f;
    for (Vec2 p : L.particles) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
        minx = std::min(minx, p.x);
        maxx = std::max(maxx, p.x);
        miny = std::min(miny, p.y);
        maxy = std::max(maxy, p.y);
    }
    if (minx > maxx) return false;
    region = {static_cast<int>(std::floor(minx - R)), static_cast<int>(std::floor(miny - R)), 0, 0};
    region.w = static_cast<int>(std::ceil(maxx + R)) - region.x + 1;
    region.h = static_cast<int>(std::ceil(maxy + R)) - region.y + 1;
    return true;
}
}  // namespace

IRect LiquidDrawer::reach(const LiquidLayer& layer) {
    float miny, maxy;
    IRect region;
    return fieldBounds(layer, miny, maxy, region) ? region : IRect{};
}

void LiquidDrawer::prepare(const IRect& clip, const LiquidLayer& L) {
    // Cleared first, so each early return below leaves shade with nothing to do instead of an old
    // grid. Only a pointer to the layer is kept: it must stay alive and unchanged until the last
    // shade call.
    ready_ = false;
    layer_ = &L;
    if (clip.empty() || L.particles.empty()) return;
    const float r = std::max(1.0f, L.radius);
    const float R = r * kReach;
    const int C = cellSize(r);

    float miny, maxy;
    IRect region;
    if (!fieldBounds(L, miny, maxy, region)) return;
    // Taken from the whole layer before clipping, so the body's depth shading does not shift when
    // part of it is cut off.
    miny_ = miny;
    maxy_ = maxy;
    region = region.intersect(clip);
    if (region.empty()) return;

    // Field samples sit at pixel (ox + i*C, oy + j*C); one extra column and row close the grid.
    region_ = region;
    cell_ = C;
    // Width 10 with cells of 3 gives 5 samples, at 0, 3, 6, 9 and 12, so the last pixel still has
    // one on each side.
    gw_ = region.w / C + 2;
    gh_ = region.h / C + 2;
    reach_ = R;
    ready_ = true;
}

void LiquidDrawer::shade(Surface& s, const IRect& band, Rows& scratch) const {
    if (!ready_ || !layer_) return;
    const LiquidLayer& L = *layer_;
    const IRect region = region_;
    const IRect rows = region.intersect(band).intersect(s.rect());
    if (rows.empty()) return;
    const float r = std::max(1.0f, L.radius);
    const float R = reach_;
    const int C = cell_;
    const float invC = 1.0f / static_cast<float>(C);
    const int ox = region.x, oy = region.y;
    const int gw = gw_, gh = gh_;
    const float miny = miny_, maxy = maxy_;
    const int nw = region.w / kNoiseStep + 2, nh = region.h / kNoiseStep + 2;
    const bool rippled = L.shading == LiquidShading::Rippled;
    // The field row a pixel row reads first (it reads the next one too), and the noise row.
    auto fieldRow = [&](int y) {
        const float fy = (static_cast<float>(y) + 0.5f - static_cast<float>(oy)) * invC;
        // The cap leaves room for the next row. The pixel loop below picks its row in the same
        // way, and the two must agree or it would read outside the band's rows.
        return std::min(static_cast<int>(fy), gh - 2);
    };
    auto noiseRow = [&](int y) {
        const float fj = static_cast<float>(y - region.y) / kNoiseStep;
        return std::min(static_cast<int>(fj), nh - 2);
    };

    // The field rows this band reads: every particle adds its bump to them in the particles'
    // order, as a field made whole would.
    const int jA = fieldRow(rows.y), jB = fieldRow(rows.bottom() - 1) + 1;
    std::vector<float>& field = scratch.field;
    // Zeroed because bumps are added in. Only the rows from jA to jB are stored, so indexes into
    // it subtract jA. For pixel rows 10 to 19, oy 0 and cells of 3, those are field rows 3 to 7.
    field.assign(static_cast<size_t>(jB - jA + 1) * static_cast<size_t>(gw), 0.0f);
    {
        const float R2 = R * R, invR2 = 1.0f / R2;
        // Particles farther than their reach from these rows add nothing to them.
        const float topRow = static_cast<float>(oy + jA * C) - 1, bottomRow = static_cast<float>(oy + jB * C) + 1;
        for (Vec2 p : L.particles) {
            if (!std::isfinite(p.x) || !std::isfinite(p.y)) continue;
            if (p.y + R < topRow || p.y - R > bottomRow) continue;
            int i0 = std::max(0, static_cast<int>(std::ceil((p.x - R - static_cast<float>(ox)) * invC)));
            int i1 = std::min(gw - 1, static_cast<int>(std::floor((p.x + R - static_cast<float>(ox)) * invC)));
            int j0 = std::max(0, static_cast<int>(std::ceil((p.y - R - static_cast<float>(oy)) * invC)));
            int j1 = std::min(gh - 1, static_cast<int>(std::floor((p.y + R - static_cast<float>(oy)) * invC)));
            j0 = std::max(j0, jA);
            j1 = std::min(j1, jB);
            for (int j = j0; j <= j1; ++j) {
                float dy = static_cast<float>(oy + j * C) - p.y;
                float dy2 = dy * dy;
                float* f = field.data() + static_cast<size_t>(j - jA) * static_cast<size_t>(gw);
                for (int i = i0; i <= i1; ++i) {
                    float dx = static_cast<float>(ox + i * C) - p.x;
                    float q = (dx * dx + dy2) * invR2;
                    // The bump and its slope both reach zero at the rim of the reach, so a
                    // particle's influence ends without a step; using the squared distance avoids
                    // a root.
                    if (q < 1) {
                        float k = 1 - q;
                        f[i] += k * k;
                    }
                }
            }
        }
    }
    // The crust noise varies over tens of pixels: sampled every kNoiseStep pixels and
    // interpolated, it costs a fraction of evaluating it per pixel.
    const int nA = rippled ? 0 : noiseRow(rows.y), nB = rippled ? -1 : noiseRow(rows.bottom() - 1) + 1;
    std::vector<float>& noiseRows = scratch.noise;
    if (!rippled) {
        const Noise& nz = noise();
        const float t = L.time;
        noiseRows.resize(static_cast<size_t>(nB - nA + 1) * static_cast<size_t>(nw));
        for (int j = nA; j <= nB; ++j)
            for (int i = 0; i < nw; ++i) {
                const float px = static_cast<float>(region.x + i * kNoiseStep),
                            py = static_cast<float>(region.y + j * kNoiseStep);
                // The weights add up to 1, so the noise stays within 0 to 1, the scale its
                // cut-offs below rely on. The two layers drift in opposite directions sideways,
                // which makes the pattern change shape instead of merely sliding.
                noiseRows[static_cast<size_t>((j - nA) * nw + i)] =
                    nz.at(px * 0.034f + t * 0.11f, py * 0.034f + t * 0.045f) * 0.7f +
                    nz.at(px * 0.09f - t * 0.07f, py * 0.09f + t * 0.05f) * 0.3f;
            }
    }

    const float T = kThreshold;
    // Pixels up to half a pixel outside the edge are still partly covered, so the cut must lie
    // under T. One bump's slope is at most about 1.54 / R per pixel, so half a pixel needs 0.77 /
    // R and 2 / R leaves room.
    const float skipBelow = T - 2.0f / R;
    const float t = L.time;
    const Rgb cBase = rgbOf(L.colors.body, L.tint);
    const Rgb cDeep = rgbOf(L.colors.deep, L.tint);
    const Rgb cRim = rgbOf(L.colors.rim, L.tint);
    const Rgb cEdge = rgbOf(L.colors.edge, L.tint);
    const Rgb cCrust = rgbOf(L.colors.crust, L.tint);
    const Rgb cHot = cRim;
    const float bodyAlpha = L.colors.opacity * sat(L.tint.a);
    const SineTable& sn = sines();
    const float depthScale = 2.5f;
    // Depth runs from the top of the highest particle to the bottom of the lowest: with miny 100,
    // maxy 180 and r 10, row 140 is (140 - 90) / 100 = 0.5 deep.
    const float topY = miny - r, invSpanY = 1.0f / std::max(1.0f, maxy - miny + 2 * r);

    std::vector<float>& col = scratch.col;
    std::vector<float>& dcol = scratch.dcol;
    std::vector<float>& nrow = scratch.nrow;
    col.resize(static_cast<size_t>(gw));
    dcol.resize(static_cast<size_t>(gw));
    nrow.resize(rippled ? 0 : static_cast<size_t>(nw));
    for (int y = rows.y; y < rows.bottom(); ++y) {
        const float fy = (static_cast<float>(y) + 0.5f - static_cast<float>(oy)) * invC;
        int j = static_cast<int>(fy);
        if (j >= gh - 1) j = gh - 2;
        const float vy = fy - static_cast<float>(j);
        const float* f0 = field.data() + static_cast<size_t>(j - jA) * static_cast<size_t>(gw);
        const float* f1 = f0 + gw;
        bool any = false;
        for (int i = 0; i < gw; ++i) {
            col[static_cast<size_t>(i)] = f0[i] + (f1[i] - f0[i]) * vy;
            dcol[static_cast<size_t>(i)] = (f1[i] - f0[i]) * invC;
            any = any || col[static_cast<size_t>(i)] >= skipBelow;
        }
        if (!any) continue;
        // Per-row parts of the texture: the body darkens with depth below the layer's top.
        const float rowDepth = sat((static_cast<float>(y) - topY) * invSpanY);
        const float rowY = static_cast<float>(y) * 0.16f + t * 0.7f;
        if (!rippled) {
            const float fj = static_cast<float>(y - region.y) / kNoiseStep;
            const int nj = std::min(static_cast<int>(fj), nh - 2);
            const float wj = fj - static_cast<float>(nj);
            const float* n0 = noiseRows.data() + static_cast<size_t>((nj - nA) * nw);
            for (int i = 0; i < nw; ++i) nrow[static_cast<size_t>(i)] = n0[i] + (n0[i + nw] - n0[i]) * wj;
        }
        Pixel* row = s.row(y);
        for (int i = 0; i + 1 < gw; ++i) {
            const float a0 = col[static_cast<size_t>(i)], a1 = col[static_cast<size_t>(i) + 1];
            if (a0 < skipBelow && a1 < skipBelow) continue;
            const float d0 = dcol[static_cast<size_t>(i)], d1 = dcol[static_cast<size_t>(i) + 1];
            const float gx = (a1 - a0) * invC;
            const int xs = std::max(rows.x, ox + i * C), xe = std::min(rows.right(), ox + (i + 1) * C);
            for (int x = xs; x < xe; ++x) {
                const float u = (static_cast<float>(x) + 0.5f - static_cast<float>(ox + i * C)) * invC;
                const float v = a0 + (a1 - a0) * u;
                const float gy = d0 + (d1 - d0) * u;
                float g = std::sqrt(gx * gx + gy * gy);
                // The slope can be zero where the field is flat, as at the centre of a lone
                // particle; the floor keeps the divisions below finite.
                if (g < 1e-4f) g = 1e-4f;
                // Height above the cut over slope approximates the distance: v = 0.56 with g =
                // 0.04 gives 1.5.
                const float dist = (v - T) / g;  // pixels inside the edge (negative outside)
                const float cover = sat(dist + 0.5f);
                if (cover <= 0) continue;
                // y points down, so the field grows with y under a top surface and gy is positive
                // there.
                const float up = gy / g;  // 1 where the surface faces straight up
                const float depth = sat((v - T) * depthScale);
                Rgb c;
                if (rippled) {
                    c = mixRgb(cBase, cDeep, rowDepth * 0.85f);
                    c = mixRgb(cRim, c, 0.75f + 0.25f * depth);
                    // Thin wavy light lines drifting through the body.
                    float w = sn(rowY + 0.9f * sn(static_cast<float>(x) * 0.045f + t * 1.3f));
                    if (w > 0.9f) c = mixRgb(c, cRim, (w - 0.9f) * 4.5f);
                    if (up > 0.2f && dist < 5.0f)
                        c = mixRgb(c, cRim, (1 - dist / 5.0f) * sat((up - 0.2f) * 1.6f) * 0.85f);
                } else {
                    const float fi = static_cast<float>(x - region.x) / kNoiseStep;
                    const int ni = std::min(static_cast<int>(fi), nw - 2);
                    const float n = nrow[static_cast<size_t>(ni)] +
                                    (nrow[static_cast<size_t>(ni) + 1] - nrow[static_cast<size_t>(ni)]) *
                                        (fi - static_cast<float>(ni));
                    c = mixRgb(cBase, cHot, smooth(0.35f, 0.1f, n) * 0.8f);
                    // Crust fills in as n rises from 0.56 to 0.62; the glowing crack peaks at
                    // 0.56, where the crust begins, and fades within 1/30 either side.
                    float crust = smooth(0.56f, 0.62f, n);
                    float crack = 1 - sat(std::fabs(n - 0.56f) * 30.0f);
                    c = mixRgb(c, cCrust, crust * (0.35f + depth * 0.55f));
                    c = mixRgb(c, cHot, crack * 0.7f);
                    if (up > 0.2f && dist < 4.0f) c = mixRgb(c, cHot, (1 - dist / 4.0f) * sat(up - 0.2f) * 0.7f);
                }
                // Mixed last so that the outline lies over the other shading: full up to 0.3
                // pixels inside, 0.2 at 1.5, gone at 1.8.
                if (dist < 1.8f) c = mixRgb(c, cEdge, sat(1.0f - (dist - 0.3f) / 1.5f));
                // Alpha runs to 256: full weight overwrites the pixel without blending, and zero
                // leaves it as it was.
                unsigned a = static_cast<unsigned>(cover * bodyAlpha * 256.0f + 0.5f);
                if (a >= 256)
                    row[x] = pack(c);
                else if (a)
                    row[x] = Rasterizer::blend(row[x], pack(c), a);
            }
        }
    }
}

}  // namespace eng::gfx
