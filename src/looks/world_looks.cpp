/*
 * Paints the game's world objects as layered fills and strokes, each from a shape, a style and the
 * palette. registerWorldLooks hands the engine library one painter per look name plus a trail and
 * a backdrop painter, and the helpers above them settle tint, bounds and outline. Layers go down
 * back to front, so the order of calls inside a painter decides what covers what. Nothing is
 * remembered between calls: variation comes from the style's seed and motion from the time
 * argument. Shapes use world units with y upward, while the backdrop uses surface pixels with y
 * downward.
 */
#include <algorithm>
#include <cmath>

#include "engine/render/color_ops.h"
#include "engine/render/looks.h"
#include "looks/looks.h"
#include "looks/palette.h"
#include "looks/pin_proportions.h"

namespace looks {

using eng::kPi;
using eng::gfx::Paint;
using eng::gfx::Painter;
using eng::gfx::Path;
using eng::looks::fillShape;
using eng::looks::fillShapeShifted;
using eng::looks::strokeShape;
namespace colors = eng::colors;
using eng::Color;
using eng::Vec2;
using eng::looks::Shape;
using eng::looks::Style;
using eng::looks::UiBox;

namespace {

// Cheap repeatable noise for per-object variation.
float hash(float a, float b) {
    // Taking away the floor, rather than truncating, keeps the result between 0 and 1 when the
    // sine is negative: -2.3 becomes 0.7. The same pair gives the same number, so details placed
    // with it hold still from frame to frame.
    float v = std::sin(a * 12.9898f + b * 78.233f) * 43758.5453f;
    return v - std::floor(v);
}

// Opaque white stands for "no tint" and returns the base colour unchanged. White with a lower
// alpha still goes through tint.
Color tinted(const Color& base, const Style& st) {
    return colors::isWhite(st.color) && st.color.a >= 0.999f ? base : colors::tint(base, st.color);
}

struct Extent {
    Vec2 min, max;
};
// Axis-aligned bounds. Polygons and chains are measured from their points alone, so a chain's line
// width is not included; other kinds use centre and size.
Extent extentOf(const Shape& s) {
    if (s.kind == Shape::Kind::Polygon || s.kind == Shape::Kind::Chain) {
        // The bounds start inside out, so the first point replaces both ends.
        Extent e{{1e30f, 1e30f}, {-1e30f, -1e30f}};
        for (Vec2 q : s.points) {
            e.min = {std::min(e.min.x, q.x), std::min(e.min.y, q.y)};
            e.max = {std::max(e.max.x, q.x), std::max(e.max.y, q.y)};
        }
        // With no points the inverted 1e30 bounds would survive and wreck all sizes derived from
        // them, so they collapse to the origin.
        if (s.points.empty()) e = {{0, 0}, {0, 0}};
        return e;
    }
    return {s.centre - s.size * 0.5f, s.centre + s.size * 0.5f};
}

bool isBoxy(const Shape& s) { return s.kind == Shape::Kind::Box || s.kind == Shape::Kind::RoundBox; }

// Edges of a polygon whose outside faces up, each as (a, b, inward normal).
struct FacingEdge {
    Vec2 a, b, inward;
};
// Works for either winding. minUp is compared with the y part of the unit outward normal: 1
// accepts only level tops, while 0.55 accepts slopes up to about 57 degrees.
std::vector<FacingEdge> upEdges(const std::vector<Vec2>& pts, float minUp) {
    std::vector<FacingEdge> out;
    const size_t n = pts.size();
    if (n < 3) return out;
    // Sum of cross products, twice the signed area. Its sign tells the winding: positive means
    // counter-clockwise with y upward.
    float area = 0;
    for (size_t i = 0; i < n; ++i) area += cross(pts[i], pts[(i + 1) % n]);
    const float sign = area >= 0 ? 1.0f : -1.0f;
    for (size_t i = 0; i < n; ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % n];
        Vec2 d = (b - a).normalized();
        // Turning the direction clockwise gives the outside of a counter-clockwise polygon; sign
        // flips it for the other winding. The top edge of a counter-clockwise square runs along
        // (-1, 0), which gives (0, 1), facing up.
        Vec2 outward = Vec2{d.y, -d.x} * sign;
        if (outward.y >= minUp) out.push_back({a, b, -outward});
    }
    return out;
}

// A width set in the style wins. Otherwise the world width applies, but never thinner than
// minPixels on screen: with 0.045 and 2 pixels, a scale of 20 gives 0.1, and a scale of 100 keeps
// 0.045.
float outlineFor(const Painter& p, const Style& st, float worldDefault, float minPixels) {
    if (st.outlineWidth > 0) return st.outlineWidth;
    // The floor keeps the division below finite when the scale is zero.
    float ps = std::max(p.pixelScale(), 1e-3f);
    return std::max(worldDefault, minPixels / ps);
}

// An outline alpha of zero means "not set" and selects the default, so it does not switch the
// outline off.
Color outlineColorFor(const Style& st, const Color& def) { return st.outline.a > 0 ? st.outline : def; }

// ---- styles ---------------------------------------------------------------

void drawWall(Painter& p, const Shape& sIn, const Style& st) {
    const float ps = std::max(p.pixelScale(), 1e-3f);
    Shape s = sIn;
    const Color wall = tinted(palette().wall, st), light = tinted(palette().wallLight, st),
                dark = tinted(palette().wallDark, st);
    if (s.kind == Shape::Kind::Chain) {
        // The outline is a wider line laid underneath: 4 pixels of extra width leave 2 showing on
        // each side of the wall colour.
        p.polyline(s.points, s.width + 4 / ps, Paint::solid(outlineColorFor(st, palette().wallOutline)), 1, s.loop);
        p.polyline(s.points, s.width, Paint::solid(wall), 1, s.loop);
        return;
    }
    // Plain boxes get slightly rounded corners, on the local copy only. The quarter-side limit
    // suits thin walls: a side of 0.2 gives a corner of 0.05 instead of 0.08.
    if (s.kind == Shape::Kind::Box) {
        s.kind = Shape::Kind::RoundBox;
        s.corner = std::min(0.08f, std::min(s.size.x, s.size.y) * 0.25f);
    }
    const Extent e = extentOf(s);
    // The shadow must come first, so that the body hides all of it but the shifted rim.
    fillShapeShifted(p, s, palette().shadow, {3, 5});
    fillShape(p, s, Paint::linear({0, e.max.y}, colors::mix(wall, light, 0.35f), {0, e.min.y}, dark));
    const float ow = outlineFor(p, st, 0.045f, 2.0f);
    if (isBoxy(s)) {
        const Vec2 size = s.size;
        // Brick joints, on faces large enough to carry them.
        const float bh = 0.34f, bw = 0.68f, jt = std::max(0.022f, 1.2f / ps);
        // Full brickwork needs a height above 0.544 and a width above 0.4. A lower wall that is
        // wider than 1.02 gets upright joints only, as a single course.
        if (size.y > bh * 1.6f && size.x > 0.4f) {
            Path joints, lights;
            const float x0 = e.min.x + ow, x1 = e.max.x - ow;
            int row = 0;
            // Stopping half a course below the top avoids a sliver of brick there. A wall from 0
            // to 1 gets level joints at 0.34 and 0.68; the next, at 1.02, is past the limit of
            // 0.83.
            for (float y = e.min.y + bh; y < e.max.y - bh * 0.5f; y += bh, ++row) {
                Painter::addRoundBox(joints, {(x0 + x1) * 0.5f, y}, {x1 - x0, jt}, 0, 0);
                // The light line sits just below the dark joint and reads as the lit upper edge of
                // the brick underneath.
                Painter::addRoundBox(lights, {(x0 + x1) * 0.5f, y - jt * 1.5f}, {x1 - x0, jt}, 0, 0);
                // The last course is cut short so that its upright joints end beneath the outline.
                const float yTop = std::min(y + bh, e.max.y - ow);
                // Even rows start a whole brick from the left and odd rows half a brick, 0.68 and
                // 0.34, which staggers the joints between neighbouring courses.
                for (float x = e.min.x + (row % 2 ? bw * 0.5f : bw); x < x1 - 0.1f; x += bw)
                    Painter::addRoundBox(joints, {x, (y + yTop) * 0.5f}, {jt, yTop - y}, 0, 0);
            }
            // All joints go out as one translucent fill, so the places where upright and level
            // joints meet do not turn darker.
            p.path(std::move(joints), Paint::solid(colors::withAlpha(dark, 0.75f)));
            p.path(std::move(lights), Paint::solid(colors::withAlpha(light, 0.45f)));
        } else if (size.x > bw * 1.5f) {
            Path joints;
            for (float x = e.min.x + bw; x < e.max.x - 0.2f; x += bw)
                Painter::addRoundBox(joints, {x, s.centre.y}, {jt, size.y - ow * 2}, 0, 0);
            p.path(std::move(joints), Paint::solid(colors::withAlpha(dark, 0.6f)));
        }
        // Lit top edge.
        const float lh = std::min(0.07f, size.y * 0.25f);
        p.roundBox({s.centre.x, e.max.y - ow * 0.5f - lh * 0.5f}, {size.x - ow * 2, lh}, lh * 0.5f,
                   Paint::solid(colors::withAlpha(light, 0.9f)));
    } else if (s.kind == Shape::Kind::Polygon) {
        Path lit;
        // A polygon has no single top side, so the light strip follows each edge that faces up
        // enough, moved inward to clear the outline.
        for (const auto& fe : upEdges(s.points, 0.55f)) {
            Vec2 a = fe.a + fe.inward * (ow + 0.03f), b = fe.b + fe.inward * (ow + 0.03f);
            // Tying the size to the edge length keeps short edges from turning into blobs: an edge
            // of 0.1 gets 0.03 rather than 0.035.
            Painter::addCapsule(lit, a, b, std::min(0.035f, 0.3f * (fe.b - fe.a).length()), 4);
        }
        if (!lit.empty()) p.path(std::move(lit), Paint::solid(colors::withAlpha(light, 0.85f)));
    }
    // Stroked last, so the outline covers the ends of the joints and the rim of the fill.
    strokeShape(p, s, ow, Paint::solid(outlineColorFor(st, palette().wallOutline)));
}

// Builds the ground from shadow, earth, pebbles and outline, then lays the grass over the outline
// so that the top edge reads as turf. Chains take a shorter path made of three stacked lines.
void drawGround(Painter& p, const Shape& sIn, const Style& st) {
    const float ps = std::max(p.pixelScale(), 1e-3f);
    Shape s = sIn;
    const Color earth = tinted(palette().earth, st), earthDark = tinted(palette().earthDark, st);
    const Color grass = tinted(palette().grass, st), grassDark = tinted(palette().grassDark, st);
    const Color outline = outlineColorFor(st, palette().wallOutline);
    const float ow = outlineFor(p, st, 0.04f, 2.0f);
    if (s.kind == Shape::Kind::Chain) {
        p.polyline(s.points, s.width + ow * 2, Paint::solid(outline), 1, s.loop);
        p.polyline(s.points, s.width, Paint::solid(earth), 1, s.loop);
        std::vector<Vec2> top = s.points;
        // The grass line is raised straight up, not along the normal. On a level stretch it spans
        // 0.025 to 0.475 of the width above the middle, just inside the earth's upper edge at 0.5.
        for (auto& q : top) q.y += s.width * 0.25f;
        p.polyline(top, s.width * 0.45f, Paint::solid(grass), 1, s.loop);
        return;
    }
    if (s.kind == Shape::Kind::Box) {
        s.kind = Shape::Kind::RoundBox;
        s.corner = std::min(0.06f, std::min(s.size.x, s.size.y) * 0.25f);
    }
    const Extent e = extentOf(s);
    fillShapeShifted(p, s, palette().shadow, {3, 5});
    fillShape(p, s, Paint::linear({0, e.max.y}, earth, {0, e.min.y}, earthDark));
    // Pebbles in the earth.
    if (isBoxy(s)) {
        Path dots;
        const float area = s.size.x * s.size.y;
        // Three pebbles per square unit, held between 2 and 24: an area of 4 gives 12, and
        // anything from 8 up gives 24.
        const int n = std::clamp(static_cast<int>(area * 3), 2, 24);
        for (int i = 0; i < n; ++i) {
            float hx = hash(st.seed + static_cast<float>(i), 1.7f), hy = hash(st.seed + static_cast<float>(i), 5.3f);
            // Swapping the arguments draws another number from the same seed and index, so size
            // does not follow position.
            float r = 0.025f + 0.03f * hash(st.seed, static_cast<float>(i));
            // The vertical range ends 0.2 plus the outline below the top, leaving room for the
            // grass, while the other sides keep 0.05. On tiny boxes the ranges drop to zero
            // instead of going negative.
            Vec2 c{e.min.x + ow + 0.05f + hx * std::max(0.0f, s.size.x - 2 * ow - 0.1f),
                   e.min.y + ow + 0.05f + hy * std::max(0.0f, s.size.y - 2 * ow - 0.25f)};
            Painter::addEllipse(dots, c, {r * 1.4f, r}, 8);
        }
        p.path(std::move(dots), Paint::solid(colors::withAlpha(earthDark, 0.7f)));
    }
    strokeShape(p, s, ow, Paint::solid(outline));
    // Grass along the top.
    const float gh = std::clamp(0.16f, 4.0f / ps, 0.6f);
    if (isBoxy(s)) {
        const float w = s.size.x + ow;
        const Vec2 c{s.centre.x, e.max.y - gh * 0.2f};
        // The dark band lies lower than the light one, so about 0.36 of gh stays visible as a
        // shaded underside. The light band rises 0.28 of gh above the box's top edge.
        p.roundBox(c - Vec2{0, gh * 0.18f}, {w, gh}, gh * 0.5f, Paint::solid(grassDark));
        p.roundBox(c + Vec2{0, gh * 0.08f}, {w, gh * 0.8f}, gh * 0.4f, Paint::solid(grass));
        Path tufts;
        for (float x = e.min.x + 0.12f; x < e.max.x - 0.08f; x += 0.26f) {
            // Heights run from 0.45 to 0.8 of gh. The tuft's x feeds the noise, so neighbours
            // differ.
            float hgt = gh * (0.45f + 0.35f * hash(st.seed, x));
            // The base sits inside the light band, which has the same colour, so no seam shows;
            // the tip leans slightly right.
            Vec2 tri[3] = {
                {x - 0.05f, c.y + gh * 0.2f}, {x + 0.05f, c.y + gh * 0.2f}, {x + 0.01f, c.y + gh * 0.2f + hgt}};
            tufts.addPolygon(tri, 3);
        }
        p.path(std::move(tufts), Paint::solid(grass));
        p.roundBox(c + Vec2{0, gh * 0.22f}, {w - gh, gh * 0.16f}, gh * 0.08f,
                   Paint::solid(colors::withAlpha(colors::lighten(grass, 0.4f), 0.8f)));
    } else if (s.kind == Shape::Kind::Polygon) {
        Path g;
        // The limit of 0.45 lets grass grow on slopes up to about 63 degrees, a little steeper
        // than the wall's light strip allows.
        for (const auto& fe : upEdges(s.points, 0.45f)) Painter::addCapsule(g, fe.a, fe.b, gh * 0.45f, 5);
        if (!g.empty()) p.path(std::move(g), Paint::solid(grass));
    }
}

// Shades the body from a light spot at the upper left, adds dark spots placed by the seed and
// finishes with the outline. All measures scale with r, half the longer side.
void drawStone(Painter& p, const Shape& s, const Style& st) {
    const Color stone = tinted(palette().stone, st), light = tinted(palette().stoneLight, st),
                dark = tinted(palette().stoneDark, st);
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f;
    const float r = std::max(e.max.x - e.min.x, e.max.y - e.min.y) * 0.5f;
    Shape body = s;
    if (body.kind == Shape::Kind::Box) {
        body.kind = Shape::Kind::RoundBox;
        body.corner = std::min(body.size.x, body.size.y) * 0.3f;
    }
    fillShape(p, body, Paint::radial(c + Vec2{-0.3f * r, 0.35f * r}, r * 1.5f, light, colors::mix(stone, dark, 0.5f)));
    // Below a radius of 5 pixels the spots would be mere specks, so they are skipped.
    if (r * p.pixelScale() > 5) {
        Path spots;
        for (int i = 0; i < 3; ++i) {
            float a = hash(st.seed, static_cast<float>(i)) * 2 * kPi;
            // The distance runs from 0.175 to 0.525 of r. Even with the downward shift of 0.1 and
            // the spot's own 0.13, a spot on a round stone stays inside the edge.
            float d = 0.35f * r * (0.5f + hash(static_cast<float>(i), st.seed));
            Painter::addEllipse(spots, c + Vec2{std::cos(a) * d, std::sin(a) * d - 0.1f * r}, {0.13f * r, 0.1f * r}, 8);
        }
        p.path(std::move(spots), Paint::solid(colors::withAlpha(dark, 0.55f)));
    }
    strokeShape(p, body, outlineFor(p, st, r * 0.12f, 1.5f),
                Paint::solid(outlineColorFor(st, colors::shade(dark, 0.7f))));
}

// Circles become coins with an inner ring; other shapes become rounded nuggets. Both get a white
// glint that ignores the tint, then share the twinkle at the end.
void drawGold(Painter& p, const Shape& s, const Style& st, double time) {
    const Color gold = tinted(palette().gold, st), light = tinted(palette().goldLight, st),
                dark = tinted(palette().goldDark, st);
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f;
    const float r = std::max(e.max.x - e.min.x, e.max.y - e.min.y) * 0.5f;
    const float ow = outlineFor(p, st, r * 0.12f, 1.5f);
    if (s.kind == Shape::Kind::Circle) {
        // The shorter side sets the coin's radius, so it fits its bounds even when they are not
        // square.
        const float rr = std::min(s.size.x, s.size.y) * 0.5f;
        p.circle(s.centre, rr, Paint::radial(s.centre + Vec2{-0.3f * rr, 0.35f * rr}, rr * 1.4f, light, gold));
        p.strokeCircle(s.centre, rr * 0.68f, rr * 0.12f, Paint::solid(colors::withAlpha(dark, 0.55f)));
        p.strokeCircle(s.centre, rr, ow, Paint::solid(outlineColorFor(st, dark)));
        p.ellipse(s.centre + Vec2{-0.32f * rr, 0.36f * rr}, {0.22f * rr, 0.12f * rr}, Paint::solid({1, 1, 1, 0.75f}));
    } else {
        Shape body = s;
        if (body.kind == Shape::Kind::Box) {
            body.kind = Shape::Kind::RoundBox;
            body.corner = std::min(body.size.x, body.size.y) * 0.25f;
        }
        fillShape(p, body, Paint::radial(c + Vec2{-0.3f * r, 0.35f * r}, r * 1.4f, light, gold));
        strokeShape(p, body, ow, Paint::solid(outlineColorFor(st, dark)));
        p.ellipse(c + Vec2{-0.3f * r, 0.3f * r}, {0.2f * r, 0.1f * r}, Paint::solid({1, 1, 1, 0.7f}));
    }
    // A slow twinkle (one every few seconds) at the upper right.
    float tw = std::sin(static_cast<float>(time) * 1.6f + st.seed * 7.0f);
    // The star shows only near the crest of the sine, whose period is about 3.9 seconds. Its size
    // grows from 0 at the threshold to 0.35 of r at the peak, so it never pops in. The seed shifts
    // the phase, which keeps pieces from twinkling together.
    if (tw > 0.4f) {
        float k = (tw - 0.4f) / 0.6f * 0.35f * r;
        Vec2 q = c + Vec2{0.45f * r, 0.45f * r};
        // Tips at distance k alternate with notches at 0.22 of k, clockwise from the top; the
        // order must stay so for the outline not to cross itself.
        Vec2 star[8] = {
            {q.x, q.y + k}, {q.x + k * 0.22f, q.y + k * 0.22f}, {q.x + k, q.y}, {q.x + k * 0.22f, q.y - k * 0.22f},
            {q.x, q.y - k}, {q.x - k * 0.22f, q.y - k * 0.22f}, {q.x - k, q.y}, {q.x - k * 0.22f, q.y + k * 0.22f}};
        Path sp;
        sp.addPolygon(star, 8);
        p.path(std::move(sp), Paint::solid({1, 1, 0.92f, 0.95f}));
    }
}

// Stacks body, lid, bands, seam and lock, with sizes given as fractions of the bounds so the chest
// stretches with its shape.
void drawChest(Painter& p, const Shape& s, const Style& st) {
    const Color wood = tinted(palette().wood, st), woodDark = tinted(palette().woodDark, st);
    const Color gold = tinted(palette().gold, st), goldDark = tinted(palette().goldDark, st);
    const Extent e = extentOf(s);
    const float w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    const Vec2 c = (e.min + e.max) * 0.5f;
    const float ow = outlineFor(p, st, std::min(w, h) * 0.04f, 1.5f);
    const Color outline = outlineColorFor(st, colors::shade(woodDark, 0.7f));
    p.ellipse({c.x, e.min.y}, {w * 0.55f, h * 0.08f}, Paint::solid(palette().shadow));
    // The body takes the lower 60 percent of the height and the lid the rest.
    const float split = e.min.y + h * 0.6f;
    // Body.
    const Vec2 bodyC{c.x, (e.min.y + split) * 0.5f}, bodyS{w, split - e.min.y};
    p.roundBox(bodyC, bodyS, h * 0.06f, Paint::linear({0, split}, wood, {0, e.min.y}, woodDark));
    for (int i = 1; i <= 2; ++i)
        p.box({c.x, e.min.y + bodyS.y * static_cast<float>(i) / 3.0f}, {w - ow * 2, std::max(ow * 0.6f, h * 0.018f)},
              Paint::solid(colors::withAlpha(woodDark, 0.8f)));
    p.strokeRoundBox(bodyC, bodyS, h * 0.06f, ow, Paint::solid(outline));
    // Lid.
    const float lidH = e.max.y - split + h * 0.04f;
    const Vec2 lidC{c.x, e.max.y - lidH * 0.5f}, lidS{w * 1.04f, lidH};
    p.roundBox(lidC, lidS, std::min(lidH * 0.45f, w * 0.2f),
               Paint::linear({0, e.max.y}, colors::lighten(wood, 0.15f), {0, split}, wood));
    p.strokeRoundBox(lidC, lidS, std::min(lidH * 0.45f, w * 0.2f), ow, Paint::solid(outline));
    // Gold bands and the lock.
    for (float sx : {-0.3f, 0.3f}) {
        Vec2 bc{c.x + sx * w, c.y + h * 0.02f}, bs{w * 0.1f, h * 1.0f};
        p.box(bc, bs, Paint::linear({0, e.max.y}, gold, {0, e.min.y}, goldDark));
        p.strokeBox(bc, bs, ow * 0.7f, Paint::solid(goldDark));
    }
    // Drawn after the upright bands, so that this one crosses them and hides the joint of lid and
    // body.
    p.box({c.x, split}, {w * 1.04f, h * 0.07f}, Paint::solid(gold));
    p.strokeBox({c.x, split}, {w * 1.04f, h * 0.07f}, ow * 0.7f, Paint::solid(goldDark));
    const Vec2 lc{c.x, split - h * 0.02f};
    p.roundBox(lc, {w * 0.18f, h * 0.24f}, w * 0.03f,
               Paint::linear({0, lc.y + h * 0.12f}, palette().goldLight, {0, lc.y - h * 0.12f}, gold));
    p.strokeRoundBox(lc, {w * 0.18f, h * 0.24f}, w * 0.03f, ow * 0.7f, Paint::solid(goldDark));
    // The keyhole, a round hole with a slot below it, uses the palette outline untinted.
    p.circle(lc + Vec2{0, h * 0.03f}, w * 0.025f, Paint::solid(palette().outline));
    p.box(lc - Vec2{0, h * 0.03f}, {w * 0.02f, h * 0.07f}, Paint::solid(palette().outline));
}

// Takes the longer side as the rod's length, with ties going to x, so a pin is drawn either level
// or upright. Everything after that is placed through axis and across, and one set of formulas
// serves both directions.
void drawPin(Painter& p, const Shape& s, const Style& st) {
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f;
    const Vec2 size = e.max - e.min;
    const bool alongX = size.x >= size.y;
    const float L = alongX ? size.x : size.y, T = std::max(alongX ? size.y : size.x, 1e-3f);
    const Vec2 axis = alongX ? Vec2{1, 0} : Vec2{0, 1};
    // A quarter turn left of axis. The lit side is therefore the top of a level pin and the left
    // of an upright one.
    const Vec2 across = alongX ? Vec2{0, 1} : Vec2{-1, 0};
    const Color light = tinted(palette().steelLight, st), dark = tinted(palette().steelDark, st);
    const Color grip = tinted(palette().grip, st), gripDark = tinted(palette().gripDark, st);
    const float ow = outlineFor(p, st, T * 0.14f, 1.5f);

    // Handle ring beyond the rod's end.
    if (st.handleEnd != 0) {
        // Only the sign of handleEnd counts: positive puts the ring at the right or upper end,
        // negative at the opposite one.
        const float dir = st.handleEnd > 0 ? 1.0f : -1.0f;
        const float R = T * pin::kRingSize;
        const Vec2 hc = c + axis * (dir * (L * 0.5f + R * pin::kRingOffset));
        // The neck goes first, so that the ring and the rod cover its two ends.
        p.capsule(c + axis * (dir * L * 0.5f), hc - axis * (dir * R * 0.6f), T * 0.42f, Paint::solid(gripDark));
        // The dark ring is wider by two outlines, leaving one visible on each side of the coloured
        // ring drawn over it.
        p.strokeCircle(hc, R * pin::kRingMid, R * pin::kRingWidth + ow * 2,
                       Paint::solid(colors::shade(gripDark, 0.7f)));
        p.strokeCircle(hc, R * pin::kRingMid, R * pin::kRingWidth,
                       Paint::linear(hc + across * R, colors::lighten(grip, 0.3f), hc - across * R, grip));
        p.strokeCircle(hc + across * (R * 0.05f), R * 0.72f, R * 0.12f,
                       Paint::solid(colors::withAlpha({1, 1, 1, 1}, 0.45f)));
    }
    // The rod: a rounded bar shaded across its thickness.
    const Vec2 rodSize = alongX ? Vec2{L, T} : Vec2{T, L};
    // The outline is a larger bar beneath the rod, grown by ow on all sides; the corner radius
    // grows with it to keep the rim even.
    p.roundBox(c, rodSize + Vec2{ow * 2, ow * 2}, T * 0.5f + ow, Paint::solid(colors::shade(dark, 0.75f)));
    p.roundBox(c, rodSize, T * 0.5f, Paint::linear(c + across * (T * 0.5f), light, c - across * (T * 0.5f), dark));
    const Vec2 hiC = c + across * (T * 0.18f);
    // Shortening the highlight by T keeps it off the rounded ends: a rod of 2 by 0.2 gets a streak
    // of 1.8.
    p.roundBox(hiC, alongX ? Vec2{L - T, T * 0.16f} : Vec2{T * 0.16f, L - T}, T * 0.08f,
               Paint::solid(colors::withAlpha({1, 1, 1, 1}, 0.7f)));
}

// A sliding pin's rail along the longer axis: a dark groove with a light lip, and a stop at each
// end where the pin comes to rest.
void drawRail(Painter& p, const Shape& s, const Style& st) {
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f, size = e.max - e.min;
    const bool alongX = size.x >= size.y;
    const float L = alongX ? size.x : size.y, T = std::max(alongX ? size.y : size.x, 1e-3f);
    const Vec2 axis = alongX ? Vec2{1, 0} : Vec2{0, 1}, across = alongX ? Vec2{0, 1} : Vec2{-1, 0};
    const Color dark = tinted(palette().steelDark, st), grip = tinted(palette().grip, st),
                gripDark = tinted(palette().gripDark, st);
    const float groove = T * 0.45f;
    const Vec2 grooveSize = alongX ? Vec2{L, groove} : Vec2{groove, L};
    p.roundBox(c, grooveSize, groove * 0.5f, Paint::solid(colors::withAlpha(colors::shade(dark, 0.55f), 0.85f)));
    // The lip lies on the side away from the light, where the far wall of a groove would catch it.
    p.roundBox(c - across * (groove * 0.3f),
               alongX ? Vec2{L - groove, groove * 0.18f} : Vec2{groove * 0.18f, L - groove}, groove * 0.09f,
               Paint::solid(colors::withAlpha({1, 1, 1, 1}, 0.35f)));
    for (float end : {-1.0f, 1.0f}) {
        // Moving the stop in by half its depth of 0.24 T puts its outer face exactly at the end of
        // the rail.
        const Vec2 at = c + axis * (end * (L * 0.5f - T * 0.12f));
        const Vec2 stop = alongX ? Vec2{T * 0.24f, T} : Vec2{T, T * 0.24f};
        p.roundBox(at, stop + Vec2{T * 0.08f, T * 0.08f}, T * 0.12f, Paint::solid(gripDark));
        p.roundBox(at, stop, T * 0.1f, Paint::solid(grip));
    }
}

// The grip of a sliding pin: a plate with an arrow head at each end along the longer axis.
void drawSlideGrip(Painter& p, const Shape& s, const Style& st) {
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f, size = e.max - e.min;
    const bool alongX = size.x >= size.y;
    const float L = alongX ? size.x : size.y, T = std::max(alongX ? size.y : size.x, 1e-3f);
    const Vec2 axis = alongX ? Vec2{1, 0} : Vec2{0, 1}, across = alongX ? Vec2{0, 1} : Vec2{-1, 0};
    const Color grip = tinted(palette().grip, st), gripDark = tinted(palette().gripDark, st);
    const float ow = outlineFor(p, st, T * 0.06f, 1.5f);
    // The head takes at most 30 percent of the length, so a short plate keeps some shaft. shaft is
    // measured from the centre to a head's base: 2 by 0.5 gives a head of 0.45 and a shaft of
    // 0.55.
    const float head = std::min(T * 0.9f, L * 0.3f), shaft = L * 0.5f - head;
    // Each pass adds one head and the long side leading to the other. end flips both directions,
    // so the second pass is the first after a half turn, and the ten points close into one
    // outline. grow widens it for the dark rim.
    auto arrow = [&](float grow) {
        std::vector<Vec2> pts;
        for (float end : {1.0f, -1.0f}) {
            const Vec2 tip = c + axis * (end * (L * 0.5f + grow));
            const Vec2 base = c + axis * (end * shaft);
            pts.push_back(base + across * (end * (T * 0.5f + grow)));
            pts.push_back(tip);
            pts.push_back(base - across * (end * (T * 0.5f + grow)));
            pts.push_back(base - across * (end * (T * 0.22f + grow)));
            pts.push_back(c - axis * (end * shaft) - across * (end * (T * 0.22f + grow)));
        }
        return pts;
    };
    p.polygon(arrow(ow), Paint::solid(colors::shade(gripDark, 0.7f)));
    p.polygon(arrow(0),
              Paint::linear(c + across * (T * 0.5f), colors::lighten(grip, 0.3f), c - across * (T * 0.5f), grip));
}

// A puff of steam: a few soft round billows as one fill, white above and cooler below; the
// style's alpha fades the whole puff.
void drawSteam(Painter& p, const Shape& s, const Style& st) {
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f;
    const float r = std::max(std::min(e.max.x - e.min.x, e.max.y - e.min.y) * 0.5f, 1e-3f);
    const float fade = std::clamp(st.color.a, 0.0f, 1.0f);
    // A puff that has all but faded is skipped altogether.
    if (fade <= 0.01f) return;
    const Color top = palette().steam, under = palette().steamShade;
    static const float kBillows[][3] = {
        {0, 0.1f, 0.55f}, {-0.45f, -0.15f, 0.42f}, {0.45f, -0.12f, 0.44f}, {-0.1f, 0.5f, 0.36f}};
    // Sideways lean between -0.15 and 0.15. It is multiplied by each billow's height, so the top
    // one shifts most and the low ones slightly the other way.
    const float lean = (hash(st.seed, 3.0f) - 0.5f) * 0.3f;
    Path cloud;
    for (const auto& b : kBillows) {
        const float br = b[2] * r;
        Painter::addEllipse(cloud, c + Vec2{(b[0] + lean * b[1]) * r, b[1] * r}, {br, br},
                            std::max(10, p.circleSegments(br)));
    }
    p.path(std::move(cloud), Paint::linear({0, c.y + r}, colors::withAlpha(top, top.a * fade), {0, c.y - r},
                                           colors::withAlpha(under, under.a * fade)));
    p.circle(c + Vec2{-0.2f * r, 0.3f * r}, 0.22f * r, Paint::solid({1, 1, 1, 0.45f * fade}));
}

void drawGas(Painter& p, const Shape& s, const Style& st, double time) {
    const Extent e = extentOf(s);
    const Vec2 c = (e.min + e.max) * 0.5f;
    const Vec2 rad = (e.max - e.min) * 0.5f;
    const float rmin = std::max(std::min(rad.x, rad.y), 1e-3f);
    const float t = static_cast<float>(time);
    const Color gas = tinted(palette().gas, st), dark = tinted(palette().gasDark, st),
                light = tinted(palette().gasLight, st);
    // Puffs churn slowly; the union is one fill so overlaps do not show as darker patches.
    Path cloud;
    // Offsets are fractions of the half width and half height, and r of the shorter half, so puffs
    // stay round while a wide cloud spreads them apart.
    struct Puff {
        float ax, ay, r;
    };
    static const Puff kPuffs[] = {{0, 0, 0.55f},          {-0.5f, -0.12f, 0.42f}, {0.5f, -0.1f, 0.44f},
                                  {-0.22f, 0.35f, 0.42f}, {0.25f, 0.38f, 0.4f},   {-0.72f, 0.12f, 0.3f},
                                  {0.74f, 0.14f, 0.3f},   {0, -0.35f, 0.4f}};
    int i = 0;
    for (const Puff& pf : kPuffs) {
        // Seed and index shift the phase, so the puffs of one cloud, and clouds with different
        // seeds, do not pulse in step.
        float ph = st.seed * 3.1f + static_cast<float>(i) * 1.7f;
        float wob = 1 + 0.1f * std::sin(t * 1.1f + ph);
        // The two directions swing at different speeds, which makes a puff wander instead of
        // running along one fixed loop.
        Vec2 drift{0.06f * std::sin(t * 0.6f + ph), 0.05f * std::cos(t * 0.8f + ph)};
        Vec2 pc{c.x + (pf.ax + drift.x) * rad.x, c.y + (pf.ay + drift.y) * rad.y};
        float pr = pf.r * rmin * 1.15f * wob;
        Painter::addEllipse(cloud, pc, {pr, pr}, std::max(12, p.circleSegments(pr)));
        ++i;
    }
    p.path(cloud, Paint::linear({0, c.y + rad.y}, colors::mix(gas, light, 0.3f), {0, c.y - rad.y}, dark));
    // Swirling specks and soft highlights move through it.
    Path specks, lights;
    for (int k = 0; k < 5; ++k) {
        // Five steps of 1.25 come close to a full turn of 6.28, which spreads the specks around
        // their path.
        float ph = st.seed * 2.3f + static_cast<float>(k) * 1.25f;
        float a = t * 0.7f + ph;
        Vec2 q{c.x + std::cos(a) * rad.x * 0.45f, c.y + std::sin(a * 1.3f) * rad.y * 0.3f};
        Painter::addEllipse(specks, q, {rmin * 0.07f, rmin * 0.07f}, 10);
    }
    for (int k = 0; k < 3; ++k) {
        float ph = st.seed + static_cast<float>(k) * 2.1f;
        Vec2 q{c.x + (-0.35f + 0.35f * static_cast<float>(k)) * rad.x + 0.05f * rad.x * std::sin(t * 0.9f + ph),
               c.y + 0.3f * rad.y + 0.04f * rad.y * std::cos(t * 0.7f + ph)};
        Painter::addEllipse(lights, q, {rmin * 0.22f, rmin * 0.14f}, 14);
    }
    p.path(std::move(specks), Paint::solid(colors::withAlpha(dark, 0.7f)));
    p.path(std::move(lights), Paint::solid(colors::withAlpha(light, 0.45f)));
}

void drawGlass(Painter& p, const Shape& s, const Style& st) {
    const Extent e = extentOf(s);
    fillShape(p, s, Paint::solid(colors::tint({0.85f, 0.95f, 1.0f, 0.18f}, st.color)));
    const float w = e.max.x - e.min.x, h = e.max.y - e.min.y;
    // The slanted glint is drawn on boxes only, since its corners are placed from the bounds and
    // could stick out of a round or slanted outline.
    if (isBoxy(s) && w > 0 && h > 0) {
        Vec2 c = (e.min + e.max) * 0.5f;
        float k = std::min(w, h) * 0.18f;
        std::vector<Vec2> stripe = {{c.x - w * 0.3f, e.min.y + h * 0.15f},
                                    {c.x - w * 0.3f + k, e.min.y + h * 0.15f},
                                    {c.x - w * 0.1f + k, e.max.y - h * 0.15f},
                                    {c.x - w * 0.1f, e.max.y - h * 0.15f}};
        p.polygon(stripe, Paint::solid({1, 1, 1, 0.25f}));
    }
    strokeShape(p, s, outlineFor(p, st, 0.04f, 1.5f), Paint::solid(outlineColorFor(st, {1, 1, 1, 0.65f})));
}

void drawTrail(Painter& p, const std::vector<Vec2>& pts, float width, const Color& c) {
    if (pts.size() < 2) return;
    // A wider, lighter line at 30 percent of the alpha goes underneath as a glow around the core
    // line.
    p.taperedLine(pts, 0, width * 1.6f, Paint::solid(colors::withAlpha(colors::lighten(c, 0.2f), c.a * 0.3f)));
    p.taperedLine(pts, 0, width, Paint::solid(c));
}

void paintBackdrop(eng::gfx::Surface& out, const Color& bg) {
    const int w = out.width(), h = out.height();
    if (w <= 0 || h <= 0) return;
    // The default black camera gets the palette's night-blue wall; any other colour is shaded top to bottom.
    const bool defaultSky = bg.r < 0.01f && bg.g < 0.01f && bg.b < 0.01f;
    const Color top = defaultSky ? palette().skyTop : colors::lighten(bg, 0.12f);
    const Color bottom = defaultSky ? palette().skyBottom : colors::shade(bg, 0.7f);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row reach the bottom colour exactly; the lower limit of
        // 1 avoids dividing by zero on a surface one row high.
        float t = static_cast<float>(y) / static_cast<float>(std::max(1, h - 1));
        // Alpha is forced to 1, so the rows replace whatever the surface held and the later layers
        // blend onto an opaque base.
        eng::gfx::Pixel px = eng::gfx::toPixel(colors::withAlpha(colors::mix(top, bottom, t), 1));
        std::fill(out.row(y), out.row(y) + w, px);
    }
    // Faint bricks of the dungeon wall behind the puzzle, plus a soft light from above.
    eng::gfx::DrawList list;
    Painter p(list);
    const float k = static_cast<float>(h) / 1280.0f;
    // Sizes scale with the height against 1280: at 640, bricks are 64 by 32 pixels with a gap of
    // 2. The gap stops shrinking at 1.5 pixels so the joints stay visible.
    const float bh = 64 * k, bw = 128 * k, gap = std::max(1.5f, 4 * k);
    Path bricks;
    int row = 0;
    for (float y = 0; y < static_cast<float>(h); y += bh, ++row)
        for (float x = (row % 2) ? -bw * 0.5f : 0.0f; x < static_cast<float>(w); x += bw)
            Painter::addRoundBox(bricks, {x + bw * 0.5f, y + bh * 0.5f}, {bw - gap, bh - gap}, 6 * k, 3);
    p.path(std::move(bricks), Paint::solid(palette().backdropBrick));
    // Centred on the top edge, so only its lower half lands on the surface; it fades to clear at
    // 0.45 of the height.
    p.ellipse({static_cast<float>(w) * 0.5f, 0}, {static_cast<float>(w) * 0.9f, static_cast<float>(h) * 0.45f},
              Paint::radial({static_cast<float>(w) * 0.5f, 0}, static_cast<float>(h) * 0.45f, {1, 1, 1, 0.10f},
                            {1, 1, 1, 0}));
    // Bricks and light were only recorded until here, so this must follow both the gradient and
    // the last painter call.
    list.execute(out);
}

}  // namespace

// The names are the keys the looks are registered under, so renaming one breaks whatever asks for
// it. Painters that need no clock are wrapped to drop the time argument; drawGold and drawGas take
// it and are passed directly.
void registerWorldLooks(eng::looks::Library& lib) {
    lib.addShape("wall", [](Painter& p, const Shape& s, const Style& st, double) { drawWall(p, s, st); });
    lib.addShape("ground", [](Painter& p, const Shape& s, const Style& st, double) { drawGround(p, s, st); });
    lib.addShape("stone", [](Painter& p, const Shape& s, const Style& st, double) { drawStone(p, s, st); });
    lib.addShape("gold", drawGold);
    lib.addShape("chest", [](Painter& p, const Shape& s, const Style& st, double) { drawChest(p, s, st); });
    lib.addShape("pin", [](Painter& p, const Shape& s, const Style& st, double) { drawPin(p, s, st); });
    lib.addShape("gas", drawGas);
    lib.addShape("steam", [](Painter& p, const Shape& s, const Style& st, double) { drawSteam(p, s, st); });
    lib.addShape("rail", [](Painter& p, const Shape& s, const Style& st, double) { drawRail(p, s, st); });
    lib.addShape("slideGrip", [](Painter& p, const Shape& s, const Style& st, double) { drawSlideGrip(p, s, st); });
    lib.addShape("glass", [](Painter& p, const Shape& s, const Style& st, double) { drawGlass(p, s, st); });
    lib.setTrail(drawTrail);
    lib.setBackdrop(paintBackdrop);
}

}  // namespace looks
