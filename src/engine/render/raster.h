#pragma once
#include <array>
#include <climits>
#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/surface.h"

namespace eng::gfx {

// p' = (a x + c y + e, b x + d y + f): local shape space to surface pixels.
struct Affine {
    float a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
    Vec2 applyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    /// this after o: (this * o)(p) = this(o(p)).
    Affine operator*(const Affine& o) const;
    /// Average length scale (square root of the absolute determinant).
    float scaleFactor() const;
    /// The inverse map; identity for a degenerate one.
    Affine inverse() const;

    static Affine translation(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    static Affine scaling(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }
    /// Counter-clockwise in a y-up space.
    static Affine rotation(float degrees);
};

// Closed contours of straight segments, filled with the non-zero rule: contours that wind the same
// way add up (a stroke built of many pieces is one union), an inner contour wound the other way
// cuts a hole.
struct Path {
    std::vector<Vec2> points;
    std::vector<int> ends;  ///< one past the last point of each contour

    void clear() {
        points.clear();
        ends.clear();
    }
    bool empty() const { return ends.empty(); }
    void moveTo(Vec2 p);  ///< starts a contour (the previous one is closed)
    void lineTo(Vec2 p);
    void close();  ///< ends the current contour; contours close themselves when filled
    /// A whole contour; `reverse` winds it the other way.
    void addPolygon(const Vec2* pts, int n, bool reverse = false);
    int contourCount() const { return static_cast<int>(ends.size()); }
    /// Signed area of one contour (positive = counter-clockwise in a y-up space).
    float contourArea(int contour) const;
    void transform(const Affine& m);
};

// What a fill is painted with. Colours are not premultiplied.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Color c0{1, 1, 1, 1};
    Color c1{1, 1, 1, 1};
    Vec2 p0, p1;       ///< linear: c0 at p0 to c1 at p1; radial: centre p0, c0 at it, c1 at `radius`
    float radius = 1;  ///< pixels

    static Paint solid(Color c) { return {Kind::Solid, c, c, {}, {}, 1}; }
    static Paint linear(Vec2 from, Color c0, Vec2 to, Color c1) { return {Kind::Linear, c0, c1, from, to, 1}; }
    static Paint radial(Vec2 centre, float r, Color inner, Color outer) {
        return {Kind::Radial, inner, outer, centre, {}, r};
    }
};

// A path made ready to fill: its edges sorted top to bottom, its bounds and its paint's colours.
// Made once, it may be filled into any number of clips, from several threads at once.
struct PreparedFill {
    struct Edge {
        float x0, y0, y1, dxdy;
        int dir;
    };
    std::vector<Edge> edges;     ///< by y0; none: nothing to draw
    std::vector<float> reachTo;  ///< the lowest y1 of edges[0..i]: a clip starting low skips those above it
    float minx = 0, miny = 0, maxx = 0, maxy = 0;
    Paint paint;
    bool solid = true;
    Pixel solidPx = 0;                ///< solid: the colour, alpha forced opaque
    unsigned solidA = 0;              ///< solid: alpha 0..256
    std::vector<Pixel> lut;           ///< gradients: 256 colours, alpha forced opaque
    std::vector<std::uint16_t> lutA;  ///< gradients: 256 alphas 0..256
    /// The colours and opacity the tables were made from: a gradient that only moved keeps them.
    Color lutC0{-1, -1, -1, -1}, lutC1{-1, -1, -1, -1};
    float lutOpacity = -1;
    Vec2 g;          ///< linear: the gradient's parameter per pixel
    float invR = 0;  ///< radial: 1 / radius
    bool empty() const { return edges.empty(); }
};

// Fills paths into a surface with anti-aliased edges: several sub-scanlines per pixel row, each
// span's ends weighted by the exact horizontal coverage, accumulated as differences and summed
// across the row. Everything the game draws, except text and liquids, goes through fill().
// Aligned to a cache line: one per drawing thread, and its scratch is written all the time, so
// two of them must never share a line.
class alignas(64) Rasterizer {
public:
    static constexpr int kSubSamples = 5;

    void setTarget(Surface* s);
    Surface* target() const { return target_; }
    /// Drawing is confined to this rectangle (intersected with the surface).
    void setClip(const IRect& r);
    const IRect& clip() const { return clip_; }
    /// Of the clip, only the columns x0..x1-1 are written; a fill is still worked out across the
    /// whole clip, so the pixels written are exactly those a fill into the whole clip makes.
    void setColumns(int x0, int x1) {
        columnsX0_ = x0;
        columnsX1_ = x1;
    }

    /// Paths in surface pixels (y down). opacity multiplies the paint's alpha.
    void fill(const Path& path, const Paint& paint, float opacity = 1);
    /// The same in two steps: prepare() once, then fill() into as many clips as needed.
    static void prepare(const Path& path, const Paint& paint, float opacity, PreparedFill& out);
    void fill(const PreparedFill& f);

    /// Coverage-weighted blend of one pixel (used by the text and liquid painters too).
    static Pixel blend(Pixel dst, Pixel src, unsigned alpha256) {
        const unsigned inv = 256 - alpha256;
        const Pixel rb = (((src & 0x00FF00FFu) * alpha256 + (dst & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
        const Pixel ag =
            ((((src >> 8) & 0x00FF00FFu) * alpha256 + ((dst >> 8) & 0x00FF00FFu) * inv) >> 8) & 0x00FF00FFu;
        return rb | (ag << 8);
    }

private:
    struct Crossing {
        float x;
        int dir;
    };
    void addSpan(float xa, float xb, int x0, int width, int& lo, int& hi);
    void mark(int cell) { touchedBits_[static_cast<size_t>(cell >> 6)] |= std::uint64_t{1} << (cell & 63); }
    /// The row's touched cells, lo..hi, into touched_ in order; their bits are cleared.
    void takeTouched(int lo, int hi);

    Surface* target_ = nullptr;
    IRect clip_;
    int columnsX0_ = INT_MIN, columnsX1_ = INT_MAX;
    PreparedFill scratch_;  ///< fill(path, ...)'s
    std::vector<int> active_;
    std::vector<Crossing> xs_;
    std::vector<float> acc_;
    std::vector<std::uint64_t> touchedBits_;        ///< a bit per cell of acc_ that spans wrote in this row
    std::vector<int> touched_;                      ///< those cells, in order
    std::vector<std::pair<int, float>> prevCells_;  ///< the last row's cells, for rows that repeat it
    int prevLo_ = 0, prevHi_ = 0;
};

}  // namespace eng::gfx
