#pragma once
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/raster.h"

namespace eng::gfx {

// Shapes, recorded into a draw list as filled paths. Coordinates are in a local space mapped to surface pixels by
// the current transform (world units through the camera, or UI pixels); paints are given in the
// same local space. Outlines straddle the shape's edge: half the width inside, half outside.
class Painter {
public:
    explicit Painter(DrawList& list) : list_(list) {}

    DrawList& list() { return list_; }
    void setTransform(const Affine& m) { m_ = m; }
    const Affine& transform() const { return m_; }
    /// Pixels per local unit of the current transform.
    float pixelScale() const { return m_.scaleFactor(); }
    /// Multiplies the colours of every paint from here on (a faded or coloured UI group).
    void setTint(const Color& t) { tint_ = t; }
    Color tinted(const Color& c) const { return {c.r * tint_.r, c.g * tint_.g, c.b * tint_.b, c.a * tint_.a}; }

    // ---- filled
    void box(Vec2 centre, Vec2 size, const Paint& p, float opacity = 1);
    void roundBox(Vec2 centre, Vec2 size, float radius, const Paint& p, float opacity = 1);
    void circle(Vec2 centre, float radius, const Paint& p, float opacity = 1);
    void ellipse(Vec2 centre, Vec2 radii, const Paint& p, float opacity = 1);
    /// A stadium around the segment a-b.
    void capsule(Vec2 a, Vec2 b, float radius, const Paint& p, float opacity = 1);
    void polygon(const std::vector<Vec2>& pts, const Paint& p, float opacity = 1);
    /// Any path in local space (transformed here).
    void path(Path path, const Paint& p, float opacity = 1);

    // ---- outlined
    void strokeBox(Vec2 centre, Vec2 size, float width, const Paint& p, float opacity = 1);
    void strokeRoundBox(Vec2 centre, Vec2 size, float radius, float width, const Paint& p, float opacity = 1);
    void strokeCircle(Vec2 centre, float radius, float width, const Paint& p, float opacity = 1);
    void strokeCapsule(Vec2 a, Vec2 b, float radius, float width, const Paint& p, float opacity = 1);
    void strokePolygon(const std::vector<Vec2>& pts, float width, const Paint& p, float opacity = 1);
    /// A line through the points with round joins and caps.
    void polyline(const std::vector<Vec2>& pts, float width, const Paint& p, float opacity = 1, bool closed = false);
    /// A line whose width goes from w0 at the first point to w1 at the last (the finger trail).
    void taperedLine(const std::vector<Vec2>& pts, float w0, float w1, const Paint& p, float opacity = 1);

    // ---- path builders (local space), for callers that combine shapes into one fill
    static void addRoundBox(Path& out, Vec2 centre, Vec2 size, float radius, int segsPerCorner, bool reverse = false);
    static void addEllipse(Path& out, Vec2 centre, Vec2 radii, int segs, bool reverse = false);
    static void addCapsule(Path& out, Vec2 a, Vec2 b, float radius, int segsPerHalf, bool reverse = false);
    /// Segments for an arc of `radius` local units through the current transform (full circle).
    int circleSegments(float radius) const;

private:
    Paint mapped(const Paint& p) const;
    void fillLocal(Path& p, const Paint& paint, float opacity);

    DrawList& list_;
    Affine m_;
    Color tint_{1, 1, 1, 1};
    Path scratch_;
};

}  // namespace eng::gfx
