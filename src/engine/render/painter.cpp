/*
 * Builds shapes as closed contours in local space, maps points and paint to pixels with the
 * current transform, and passes both to the draw list. The drawing methods other than path share
 * scratch_: they clear it, append contours and end in fillLocal, which leaves it in pixels.
 * Outlines are fills too, an outer contour plus a reversed inner one whose windings cancel in the
 * hole. Transform and tint are applied during the call, so set them before drawing.
 */
#include "engine/render/painter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace eng::gfx {

namespace {
// The sum is twice the signed area; a negative one reverses the quad so all pieces wind alike.
// Under the rasterizer's non-zero rule overlaps then merge, where mixed directions could cancel
// into holes.
void addQuad(Path& out, Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    Vec2 q[4] = {a, b, c, d};
    float area = 0;
    for (int i = 0; i < 4; ++i) area += cross(q[i], q[(i + 1) % 4]);
    out.addPolygon(q, 4, area < 0);
}
void addTriangle(Path& out, Vec2 a, Vec2 b, Vec2 c) {
    Vec2 t[3] = {a, b, c};
    const float area = cross(b - a, c - a);
    // On a straight run b + n0 and b + n1 coincide, so the bevel has no area and is dropped.
    if (std::fabs(area) < 1e-12f) return;
    out.addPolygon(t, 3, area < 0);
}
}  // namespace

// Works on the radius in pixels, so detail follows the zoom. At 100 pixels acos(0.998) is about
// 0.0633, and 2 pi over that rounds up to 100 segments. From about 260 pixels on the cap of 160
// holds.
int Painter::circleSegments(float radius) const {
    const float px = std::fabs(radius) * pixelScale();
    // Enough segments that the chord strays at most a fifth of a pixel from the true arc.
    if (px <= 1.0f) return 8;
    const float step = std::acos(std::max(-1.0f, 1.0f - 0.2f / px));
    // For a huge radius 1 - 0.2 / px rounds to 1 and the step to 0; the test keeps that from
    // becoming a division by zero.
    const int n = step > 1e-4f ? static_cast<int>(std::ceil(2 * kPi / step)) : 160;
    return std::clamp(n, 8, 160);
}

namespace {
constexpr int kMostTabledSegments = 160;
// The unit circle's points (cosine, sine) for a segment count, k = 0..segs, worked out once per
// thread: the cosines and sines of every circle drawn were a tenth of recording the world.
const std::vector<Vec2>& unitCircle(int segs) {
    // The outer vector never grows after this, so a returned reference stays good while the thread
    // lives. segs is an unchecked index and must be 1 to kMostTabledSegments.
    thread_local std::vector<std::vector<Vec2>> tables(kMostTabledSegments + 1);
    std::vector<Vec2>& t = tables[static_cast<size_t>(segs)];
    if (t.empty())
        for (int k = 0; k <= segs; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(segs);
            t.push_back({std::cos(a), std::sin(a)});
        }
    return t;
}
}  // namespace

void Painter::addEllipse(Path& out, Vec2 c, Vec2 r, int segs, bool reverse) {
    out.close();
    segs = std::max(segs, 6);
    if (segs <= kMostTabledSegments) {
        const std::vector<Vec2>& unit = unitCircle(segs);
        for (int i = 0; i < segs; ++i) {
            // Reversed, the index runs from segs down to 1, which is why the tables hold the extra
            // point k = segs: 8, 7 ... 1 visits the same points as 0 to 7, backwards.
            const Vec2 u = unit[static_cast<size_t>(reverse ? segs - i : i)];
            out.points.push_back({c.x + u.x * r.x, c.y + u.y * r.y});
        }
    } else {
        for (int i = 0; i < segs; ++i) {
            int k = reverse ? segs - i : i;
            float t = 2 * kPi * static_cast<float>(k) / static_cast<float>(segs);
            out.points.push_back({c.x + std::cos(t) * r.x, c.y + std::sin(t) * r.y});
        }
    }
    out.close();
}

// Each corner sweeps a quarter turn, and joining one arc's end to the next arc's start makes the
// sides. The radius is held to half the shorter side so arcs cannot overlap. The square case winds
// the same way, so either kind can be the hole in the other.
void Painter::addRoundBox(Path& out, Vec2 c, Vec2 size, float radius, int segsPerCorner, bool reverse) {
    out.close();
    Vec2 h{std::fabs(size.x) * 0.5f, std::fabs(size.y) * 0.5f};
    radius = std::clamp(radius, 0.0f, std::min(h.x, h.y));
    const int start = static_cast<int>(out.points.size());
    if (radius <= 0) {
        out.points.push_back({c.x - h.x, c.y - h.y});
        out.points.push_back({c.x + h.x, c.y - h.y});
        out.points.push_back({c.x + h.x, c.y + h.y});
        out.points.push_back({c.x - h.x, c.y + h.y});
    } else {
        segsPerCorner = std::max(segsPerCorner, 2);
        const Vec2 centres[4] = {{c.x + h.x - radius, c.y - h.y + radius},
                                 {c.x + h.x - radius, c.y + h.y - radius},
                                 {c.x - h.x + radius, c.y + h.y - radius},
                                 {c.x - h.x + radius, c.y - h.y + radius}};
        for (int q = 0; q < 4; ++q) {
            float a0 = -kPi / 2 + static_cast<float>(q) * kPi / 2;
            for (int i = 0; i <= segsPerCorner; ++i) {
                float t = a0 + (kPi / 2) * static_cast<float>(i) / static_cast<float>(segsPerCorner);
                out.points.push_back({centres[q].x + std::cos(t) * radius, centres[q].y + std::sin(t) * radius});
            }
        }
    }
    if (reverse) std::reverse(out.points.begin() + start, out.points.end());
    out.close();
}

void Painter::addCapsule(Path& out, Vec2 a, Vec2 b, float radius, int segsPerHalf, bool reverse) {
    out.close();
    const int start = static_cast<int>(out.points.size());
    Vec2 d = b - a;
    // Coinciding ends have no axis; angle 0 is used and the two halves form a plain circle.
    float base = d.sqrLength() > 1e-12f ? std::atan2(d.y, d.x) : 0.0f;
    segsPerHalf = std::max(segsPerHalf, 3);
    // Half circle around b from -90 to +90 degrees off the axis, then around a.
    for (int i = 0; i <= segsPerHalf; ++i) {
        float t = base - kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(segsPerHalf);
        out.points.push_back({b.x + std::cos(t) * radius, b.y + std::sin(t) * radius});
    }
    for (int i = 0; i <= segsPerHalf; ++i) {
        float t = base + kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(segsPerHalf);
        out.points.push_back({a.x + std::cos(t) * radius, a.y + std::sin(t) * radius});
    }
    if (reverse) std::reverse(out.points.begin() + start, out.points.end());
    out.close();
}

// Points take the full transform, but the gradient radius takes only one factor, so a radial paint
// stays round even when the shape is stretched unevenly.
Paint Painter::mapped(const Paint& p) const {
    Paint q = p;
    q.p0 = m_.apply(p.p0);
    q.p1 = m_.apply(p.p1);
    q.radius = p.radius * pixelScale();
    q.c0 = tinted(p.c0);
    q.c1 = tinted(p.c1);
    return q;
}

// Overwrites p with pixel coordinates. A second call on the same path would transform it twice,
// hence the clear at the start of each shape.
void Painter::fillLocal(Path& p, const Paint& paint, float opacity) {
    p.transform(m_);
    list_.fill(p, mapped(paint), opacity);
}

void Painter::path(Path p, const Paint& paint, float opacity) { fillLocal(p, paint, opacity); }

void Painter::box(Vec2 c, Vec2 size, const Paint& p, float opacity) {
    scratch_.clear();
    addRoundBox(scratch_, c, size, 0, 0);
    fillLocal(scratch_, p, opacity);
}

void Painter::roundBox(Vec2 c, Vec2 size, float radius, const Paint& p, float opacity) {
    scratch_.clear();
    addRoundBox(scratch_, c, size, radius, std::max(2, circleSegments(radius) / 4));
    fillLocal(scratch_, p, opacity);
}

void Painter::circle(Vec2 c, float r, const Paint& p, float opacity) { ellipse(c, {r, r}, p, opacity); }

void Painter::ellipse(Vec2 c, Vec2 r, const Paint& p, float opacity) {
    if (r.x <= 0 || r.y <= 0) return;
    scratch_.clear();
    addEllipse(scratch_, c, r, circleSegments(std::max(r.x, r.y)));
    fillLocal(scratch_, p, opacity);
}

void Painter::capsule(Vec2 a, Vec2 b, float r, const Paint& p, float opacity) {
    if (r <= 0) return;
    scratch_.clear();
    addCapsule(scratch_, a, b, r, std::max(3, circleSegments(r) / 2));
    fillLocal(scratch_, p, opacity);
}

void Painter::polygon(const std::vector<Vec2>& pts, const Paint& p, float opacity) {
    if (pts.size() < 3) return;
    scratch_.clear();
    scratch_.addPolygon(pts.data(), static_cast<int>(pts.size()));
    fillLocal(scratch_, p, opacity);
}

void Painter::strokeBox(Vec2 c, Vec2 size, float w, const Paint& p, float opacity) {
    strokeRoundBox(c, size, 0, w, p, opacity);
}

// The outer box grows by w and the inner one shrinks by w: 10 by 6 with w = 2 gives 12 by 8 around
// 8 by 4. Corner radii shift by half of w to keep the band even round the bends.
void Painter::strokeRoundBox(Vec2 c, Vec2 size, float radius, float w, const Paint& p, float opacity) {
    if (w <= 0) return;
    scratch_.clear();
    Vec2 s{std::fabs(size.x), std::fabs(size.y)};
    int segs = std::max(2, circleSegments(radius + w) / 4);
    addRoundBox(scratch_, c, s + Vec2{w, w}, radius > 0 ? radius + w * 0.5f : 0, segs);
    Vec2 inner = s - Vec2{w, w};
    // Once the width uses up the inside, no hole is cut and the shape fills solid.
    if (inner.x > 0 && inner.y > 0) addRoundBox(scratch_, c, inner, std::max(0.0f, radius - w * 0.5f), segs, true);
    fillLocal(scratch_, p, opacity);
}

void Painter::strokeCircle(Vec2 c, float r, float w, const Paint& p, float opacity) {
    if (w <= 0 || r <= 0) return;
    scratch_.clear();
    int segs = circleSegments(r + w);
    float ro = r + w * 0.5f, ri = r - w * 0.5f;
    addEllipse(scratch_, c, {ro, ro}, segs);
    if (ri > 0) addEllipse(scratch_, c, {ri, ri}, segs, true);
    fillLocal(scratch_, p, opacity);
}

void Painter::strokeCapsule(Vec2 a, Vec2 b, float r, float w, const Paint& p, float opacity) {
    if (w <= 0 || r <= 0) return;
    scratch_.clear();
    int segs = std::max(3, circleSegments(r + w) / 2);
    addCapsule(scratch_, a, b, r + w * 0.5f, segs);
    if (r - w * 0.5f > 0) addCapsule(scratch_, a, b, r - w * 0.5f, segs, true);
    fillLocal(scratch_, p, opacity);
}

void Painter::strokePolygon(const std::vector<Vec2>& pts, float w, const Paint& p, float opacity) {
    polyline(pts, w, p, opacity, true);
}

// Puts a quad per segment and a join per point into one path and fills it once, so a translucent
// line does not darken where pieces overlap. A single point gives just a disc.
void Painter::polyline(const std::vector<Vec2>& pts, float w, const Paint& p, float opacity, bool closed) {
    if (pts.empty() || w <= 0) return;
    scratch_.clear();
    const float h = w * 0.5f;
    const int joinSegs = std::max(6, circleSegments(h));
    const size_t n = pts.size();
    const size_t segCount = closed ? n : n - 1;
    for (size_t i = 0; i < segCount; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = (b - a).normalized();
        if (d.sqrLength() == 0) continue;
        Vec2 nrm{-d.y * h, d.x * h};
        addQuad(scratch_, a + nrm, b + nrm, b - nrm, a - nrm);
    }
    // Round joins where the line turns; along gentle curves the quads already meet closely enough.
    for (size_t i = 0; i < n; ++i) {
        const bool end = !closed && (i == 0 || i + 1 == n);
        if (!end) {
            Vec2 a = pts[(i + n - 1) % n], b = pts[i], c = pts[(i + 1) % n];
            Vec2 d0 = (b - a).normalized(), d1 = (c - b).normalized();
            if (dot(d0, d1) > 0.94f) {
                // Turns by less than 20 degrees: a bevel closes the notch between the two quads.
                Vec2 n0{-d0.y * h, d0.x * h}, n1{-d1.y * h, d1.x * h};
                // One triangle fills the notch outside the bend and the other falls on the inner
                // side, so there is no need to work out which way the line turns.
                addTriangle(scratch_, b, b + n0, b + n1);
                addTriangle(scratch_, b, b - n1, b - n0);
                continue;
            }
        }
        addEllipse(scratch_, pts[i], {h, h}, joinSegs);
    }
    fillLocal(scratch_, p, opacity);
}

void Painter::taperedLine(const std::vector<Vec2>& pts, float w0, float w1, const Paint& p, float opacity) {
    const size_t n = pts.size();
    if (n < 2) return;
    scratch_.clear();
    // Half the width at point i, spread by index and not by distance: from 2 to 10 over 5 points
    // the middle one gets (2 + 8 * 2 / 4) / 2 = 3.
    auto widthAt = [&](size_t i) {
        return (w0 + (w1 - w0) * static_cast<float>(i) / static_cast<float>(n - 1)) * 0.5f;
    };
    for (size_t i = 0; i + 1 < n; ++i) {
        Vec2 a = pts[i], b = pts[i + 1];
        Vec2 d = (b - a).normalized();
        if (d.sqrLength() == 0) continue;
        Vec2 na{-d.y * widthAt(i), d.x * widthAt(i)};
        Vec2 nb{-d.y * widthAt(i + 1), d.x * widthAt(i + 1)};
        addQuad(scratch_, a + na, b + nb, b - nb, a - na);
    }
    for (size_t i = 0; i < n; ++i) {
        float r = widthAt(i);
        // Discs round the joints and both ends; a tip that tapers to zero gets none and stays
        // pointed.
        if (r > 0) addEllipse(scratch_, pts[i], {r, r}, std::max(6, circleSegments(r)));
    }
    fillLocal(scratch_, p, opacity);
}

}  // namespace eng::gfx
