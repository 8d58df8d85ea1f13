/*
 * Draws the game's UI widgets and icons from layered vector shapes and registers each drawing by
 * name in the looks library. The drawing code is private to this unit, so registerUiLooks is the
 * way in: its lambdas pass on the painter, box, tint and scale k, and the chosen function paints
 * from back to front. Widget boxes have min at the top left with y down, while icons are built y
 * up and mapped in. Nothing is kept between draws, and palette() is asked on each draw, so a
 * palette loaded later shows without registering again.
 */
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/render/color_ops.h"
#include "engine/render/looks.h"
#include "looks/looks.h"
#include "looks/palette.h"

namespace looks {

using eng::kPi;
using eng::gfx::Affine;
using eng::gfx::Paint;
using eng::gfx::Painter;
using eng::gfx::Path;
namespace colors = eng::colors;
using eng::Color;
using eng::Vec2;
using eng::looks::Shape;
using eng::looks::Style;
using eng::looks::UiBox;

namespace {

// Each name is both the sprite's key in the library and the string drawIcon compares against. A
// new icon needs an entry here and a branch there; a name without a branch draws nothing.
const char* const kIcons[] = {"heart",   "heartEmpty", "star",      "starEmpty",  "coin",     "lock",  "home",
                              "restart", "play",       "close",     "sound",      "soundOff", "music", "musicOff",
                              "video",   "settings",   "arrowLeft", "arrowRight", "check",    "hand",  "gift",
                              "skip",    "pause",      "plus",      "key"};

Vec2 centreOf(const UiBox& b) { return b.min + b.size * 0.5f; }

// Fakes a soft edge with two translucent boxes: a fainter one, k larger on every side and dropped
// by the full distance, then a tighter one dropped by 60% of it. With a drop of 12 they sit 12 and
// 7.2 below the box.
void shadowBox(Painter& p, const UiBox& b, float radius, float k, float drop) {
    p.roundBox(centreOf(b) + Vec2{0, drop}, b.size + Vec2{2 * k, 2 * k}, radius + k,
               Paint::solid(colors::withAlpha(palette().shadow, 0.18f)));
    p.roundBox(centreOf(b) + Vec2{0, drop * 0.6f}, b.size, radius,
               Paint::solid(colors::withAlpha(palette().shadow, 0.22f)));
}

// A white tint stands for "no tint" and takes the three palette colours; another tint gives the
// body, and its darker shades give the lower body and the frame. The frame is a full filled box
// beneath the body, so only its rim shows when the body is opaque.
void drawPanel(Painter& p, const UiBox& b, const Color& color, float radius, float k) {
    const bool custom = !colors::isWhite(color);
    const Color body = custom ? color : palette().panel;
    const Color shadeC = custom ? colors::shade(color, 0.92f) : palette().panelShade;
    const Color frame = custom ? colors::shade(color, 0.55f) : palette().panelFrame;
    // The caller's radius is in unscaled units; zero or less picks the default of 34.
    const float r = radius > 0 ? radius * k : 34 * k;
    shadowBox(p, b, r, k, 12 * k);
    const Vec2 c = centreOf(b);
    p.roundBox(c, b.size, r, Paint::solid(colors::withAlpha(frame, body.a)));
    const float inset = 8 * k;
    const Vec2 inner = b.size - Vec2{inset * 2, inset * 2};
    // A box no more than 16 * k wide or high has no room inside the rim, so it ends as shadow and
    // frame alone.
    if (inner.x <= 0 || inner.y <= 0) return;
    // Corner radii shrink by the same distance as the edges, which keeps the rim evenly thick
    // round the corners: at k = 1 the default runs 34 for the frame, 26 for the body and 23 for
    // the highlight line. The clamp covers radii smaller than the inset.
    p.roundBox(c, inner, std::max(0.0f, r - inset), Paint::linear({0, b.min.y}, body, {0, b.min.y + b.size.y}, shadeC));
    p.strokeRoundBox(c, inner - Vec2{6 * k, 6 * k}, std::max(0.0f, r - inset - 3 * k), 2.5f * k,
                     Paint::solid(colors::withAlpha({1, 1, 1, 1}, 0.55f * body.a)));
}

// A full-screen backdrop: the colour shaded top to bottom under soft rays and faint diamonds.
void drawBackdrop(Painter& p, const UiBox& b, const Color& color, float k) {
    const Vec2 c = centreOf(b);
    p.box(c, b.size,
          Paint::linear({0, b.min.y}, colors::lighten(color, 0.12f), {0, b.min.y + b.size.y},
                        colors::shade(color, 0.72f)));
    Path rays;
    const Vec2 o{c.x, b.min.y - 200 * k};
    // Each ray is a thin triangle from a point above the top edge. Rays start 0.144 pi (about 26
    // degrees) apart and are 0.04 pi (about 7 degrees) wide, so they never overlap; the first
    // opens at 32.4 degrees, measured from the right towards the bottom.
    for (int i = 0; i < 9; ++i) {
        float a0 = kPi * (0.18f + 0.072f * static_cast<float>(2 * i)), a1 = a0 + kPi * 0.04f;
        float L = b.size.y * 1.6f;
        Vec2 tri[3] = {
            o, {o.x + std::cos(a0) * L, o.y + std::sin(a0) * L}, {o.x + std::cos(a1) * L, o.y + std::sin(a1) * L}};
        rays.addPolygon(tri, 3);
    }
    p.path(std::move(rays),
           Paint::linear({0, b.min.y}, {1, 1, 1, 0.07f * color.a}, {0, b.min.y + b.size.y * 0.8f}, {1, 1, 1, 0}));
    Path dots;
    // Spacing of the diamond grid. It is the stride of both loops below, so k must be above zero
    // for them to advance.
    const float step = 90 * k;
    int row = 0;
    // Rows are 0.6 of a step apart and odd rows shift by half a step, giving a staggered pattern:
    // at k = 1 rows lie 54 apart and odd ones start 45 further right. Running one step past the
    // right edge keeps that side filled.
    for (float y = b.min.y + step * 0.5f; y < b.min.y + b.size.y; y += step * 0.6f, ++row)
        for (float x = b.min.x + (row % 2 ? step * 0.5f : 0.0f); x < b.min.x + b.size.x + step; x += step) {
            Vec2 d[4] = {{x, y - 7 * k}, {x + 7 * k, y}, {x, y + 7 * k}, {x - 7 * k, y}};
            dots.addPolygon(d, 4);
        }
    // All diamonds go into one path, so the whole pattern is a single fill.
    p.path(std::move(dots), Paint::solid({1, 1, 1, 0.035f * color.a}));
}

// The tails reach 0.35 of the height beyond each side of the box and 0.1 of it below, so a layout
// must leave that room around a ribbon.
void drawRibbon(Painter& p, const UiBox& b, const Color& color, float k) {
    const Color base = colors::isWhite(color) ? palette().ribbon : color;
    const Color dark = colors::shade(base, 0.7f);
    const Vec2 c = centreOf(b);
    const float h = b.size.y, w = b.size.x;
    // Folded tails behind the band.
    for (float side : {-1.0f, 1.0f}) {
        // The factor side mirrors one tail shape to both ends. For a band 400 wide and 100 high
        // centred on x = 0, the right tail starts at 180, hidden under the band, reaches 235 and
        // is notched back to 210 halfway down its end.
        float x0 = c.x + side * (w * 0.5f - h * 0.2f), x1 = c.x + side * (w * 0.5f + h * 0.35f);
        std::vector<Vec2> tail = {{x0, c.y - h * 0.2f},
                                  {x1, c.y - h * 0.2f},
                                  {x1 - side * h * 0.25f, c.y + h * 0.2f},
                                  {x1, c.y + h * 0.6f},
                                  {x0, c.y + h * 0.6f}};
        p.polygon(tail, Paint::solid(dark));
    }
    // Drawn after the tails and before the band, so the band's shadow falls on the tails.
    p.roundBox(c + Vec2{0, 5 * k}, b.size, h * 0.2f, Paint::solid(colors::withAlpha(palette().shadow, 0.25f)));
    p.roundBox(c, b.size, h * 0.2f, Paint::linear({0, b.min.y}, colors::lighten(base, 0.15f), {0, b.min.y + h}, base));
    p.strokeRoundBox(c, b.size, h * 0.2f, 3 * k, Paint::solid(dark));
    p.roundBox(c - Vec2{0, h * 0.28f}, {w - h * 0.4f, h * 0.12f}, h * 0.06f, Paint::solid({1, 1, 1, 0.3f}));
}

// The button is a face lying over a side of the same size that sits lower by depth. Both fit
// within the box, apart from an edge of k, so pressing moves the face without changing the layout.
void drawButton(Painter& p, const UiBox& b, const Color& color, float radius, float k, bool pressed, bool round) {
    const Color base = colors::isWhite(color) ? palette().button : color;
    // The height cap keeps small buttons from being mostly side: at k = 1 a height of 100 gives a
    // depth of 7, a height of 40 gives 4.8.
    const float depth = std::min(7 * k, b.size.y * 0.12f);
    // The face sinks by 70% of the depth, so a strip of the side still shows while the button is
    // held.
    const float press = pressed ? depth * 0.7f : 0.0f;
    // A round button ignores the given radius and uses half its shorter side. Otherwise zero or
    // less means the default, 0.32 of the height up to 30 * k: at k = 1 a height of 60 gives 19.2
    // and a height of 100 gives 30.
    const float r =
        round ? std::min(b.size.x, b.size.y) * 0.5f : (radius > 0 ? radius * k : std::min(b.size.y * 0.32f, 30 * k));
    const Vec2 c = centreOf(b);
    const Color side = colors::shade(base, 0.62f), edge = colors::withAlpha(colors::shade(base, 0.4f), base.a);
    // Shadow and the button's side, then the face that sinks when pressed.
    if (!pressed)
        p.roundBox(c + Vec2{0, depth + 4 * k}, b.size - Vec2{0, depth}, r,
                   Paint::solid(colors::withAlpha(palette().shadow, 0.25f * base.a)));
    const Vec2 faceSize{b.size.x, b.size.y - depth};
    // The side rests against the bottom of the box and the unpressed face against the top; the
    // offset between them is what reads as thickness.
    const Vec2 sideC{c.x, b.min.y + depth + faceSize.y * 0.5f};
    const Vec2 faceC{c.x, b.min.y + faceSize.y * 0.5f + press};
    p.roundBox(sideC, faceSize + Vec2{2 * k, 2 * k}, r + k, Paint::solid(edge));
    p.roundBox(sideC, faceSize, r, Paint::solid(side));
    p.roundBox(faceC, faceSize + Vec2{2 * k, 2 * k}, r + k, Paint::solid(edge));
    p.roundBox(faceC, faceSize, r,
               Paint::linear({0, faceC.y - faceSize.y * 0.5f}, colors::lighten(base, 0.22f),
                             {0, faceC.y + faceSize.y * 0.5f}, base));
    // Gloss on the upper half.
    const Vec2 glossSize{faceSize.x - 2 * r * 0.6f - 8 * k, faceSize.y * 0.3f};
    // A narrow button with large corners can leave no width for the gloss, which is then skipped.
    if (glossSize.x > 0 && glossSize.y > 0)
        p.roundBox({faceC.x, faceC.y - faceSize.y * 0.22f}, glossSize, glossSize.y * 0.5f,
                   Paint::solid({1, 1, 1, 0.28f * base.a}));
}

// ---- icons: built in a unit box (-1..1, y up), mapped into the widget.

Path heartPath() {
    // Samples a closed heart curve at 48 points. The raw curve spans x from -16 to 16 and has its
    // tip at y = -17; shifting by 2.5 and dividing by 17 centres it in the unit box, with the tip
    // at about -0.85.
    Path h;
    for (int i = 0; i < 48; ++i) {
        float t = 2 * kPi * static_cast<float>(i) / 48.0f;
        float s = std::sin(t);
        float x = 16 * s * s * s, y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        h.points.push_back({x / 17.0f, (y + 2.5f) / 17.0f});
    }
    // Entries in ends are the index just past a contour's last point, so one contour of 48 points
    // ends at 48.
    h.ends = {48};
    return h;
}

// Ten points 36 degrees apart alternate between radius 1 and inner, starting with the tip that
// points straight up. A smaller inner gives a sharper star.
Path starPath(float inner) {
    Path s;
    for (int i = 0; i < 10; ++i) {
        float a = kPi / 2 + static_cast<float>(i) * kPi / 5;
        float r = i % 2 ? inner : 1.0f;
        // The tips reach 1 upwards but only about -0.81 downwards, so the star is lowered slightly
        // to look centred.
        s.points.push_back({std::cos(a) * r, std::sin(a) * r - 0.05f});
    }
    s.ends = {10};
    return s;
}

// Gives n + 1 points with both end angles included, in radians; n must be above zero. In the y-up
// icon space a growing angle runs anticlockwise.
std::vector<Vec2> arc(Vec2 c, float r, float a0, float a1, int n) {
    std::vector<Vec2> pts;
    for (int i = 0; i <= n; ++i) {
        float t = a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back({c.x + std::cos(t) * r, c.y + std::sin(t) * r});
    }
    return pts;
}

// Strokes every contour first and fills the path last, so an opaque fill hides the inner half of
// each stroke and leaves a line outside the shape. A fill laid first would be eaten into by the
// stroke.
void outlinedPath(Painter& p, Path path, const Paint& fill, const Color& outline, float w) {
    int start = 0;
    for (int end : path.ends) {
        // Copies the contour's slice of points; start carries on from the previous contour's end,
        // so ends must be in rising order.
        std::vector<Vec2> c(path.points.begin() + start, path.points.begin() + end);
        p.polyline(c, w, Paint::solid(outline), 1, true);
        start = end;
    }
    p.path(std::move(path), fill);
}

// Draws one named icon, centred in the box and scaled to its shorter side, so an oblong box
// doesn't stretch it. The time argument moves only the hand.
void drawIcon(Painter& p, const UiBox& b, const std::string& name, const Color& color, float k, double time) {
    const Vec2 c = centreOf(b);
    const float s = std::min(b.size.x, b.size.y) * 0.5f;
    const Affine saved = p.transform();
    // Composes with the caller's transform rather than replacing it. The negative y scale turns
    // the widget's y down into y up, so gradients below name their top end with a positive y.
    p.setTransform(saved * Affine{s, 0, 0, -s, c.x, c.y});
    // Dividing by s turns a widget width into unit space: at k = 1 a box of 80 has s = 40 and
    // gives 0.0625. A box of 200 would give 0.025, so the floor of 0.05 keeps outlines of large
    // icons visible.
    const float ow = std::max(2.5f * k / s, 0.05f);  // outline width in unit space
    const Color outline = colors::withAlpha(palette().outline, 0.75f * color.a);
    // Picks the colour of a part that has its own palette default: white keeps the default with
    // the tint's alpha, another tint replaces it. Parts without a default use ink, which stays
    // white under a white tint.
    auto col = [&](const Color& def) { return colors::isWhite(color) ? colors::withAlpha(def, color.a) : color; };
    const Color white = colors::withAlpha({1, 1, 1, 1}, color.a);
    const Color ink = colors::isWhite(color) ? white : color;

    // The empty heart and empty star keep fixed muted colours and take only the alpha of the tint,
    // so a tinted row still tells full from empty.
    if (name == "heartEmpty") {
        outlinedPath(p, heartPath(), Paint::solid(colors::withAlpha(colors::rgb(60, 50, 62), 0.75f * color.a)),
                     colors::withAlpha({1, 1, 1, 1}, 0.55f * color.a), ow);
    } else if (name == "heart") {
        Color hc = col(palette().heart);
        outlinedPath(p, heartPath(),
                     Paint::linear({0, 0.9f}, colors::lighten(hc, 0.2f), {0, -0.9f}, colors::shade(hc, 0.85f)), outline,
                     ow);
        p.ellipse({-0.42f, 0.42f}, {0.2f, 0.12f}, Paint::solid({1, 1, 1, 0.6f * color.a}));
    } else if (name == "star" || name == "starEmpty") {
        const bool empty = name == "starEmpty";
        Color sc = empty ? colors::withAlpha(colors::rgb(120, 100, 90), 0.55f * color.a) : col(palette().star);
        outlinedPath(p, starPath(0.48f), Paint::linear({0, 1}, colors::lighten(sc, 0.3f), {0, -1}, sc),
                     empty ? colors::withAlpha(palette().outline, 0.35f * color.a)
                           : colors::withAlpha(palette().goldDark, color.a),
                     ow * 1.2f);
        if (!empty) p.ellipse({-0.2f, 0.3f}, {0.14f, 0.09f}, Paint::solid({1, 1, 1, 0.6f * color.a}));
    } else if (name == "coin") {
        Color gc = col(palette().gold);
        // The larger dark disc shows as a rim 0.12 wide around the face drawn over it.
        p.circle({0, 0}, 0.92f, Paint::solid(colors::withAlpha(palette().goldDark, color.a)));
        p.circle({0, 0}, 0.8f,
                 Paint::radial({-0.3f, 0.35f}, 1.3f, colors::withAlpha(palette().goldLight, color.a), gc));
        p.strokeCircle({0, 0}, 0.56f, 0.1f, Paint::solid(colors::withAlpha(palette().goldDark, 0.55f * color.a)));
        p.ellipse({-0.3f, 0.34f}, {0.2f, 0.1f}, Paint::solid({1, 1, 1, 0.7f * color.a}));
    } else if (name == "lock") {
        Color lc = col(palette().gold);
        // The shackle is a half circle whose ends stop at y = 0.2. The body, drawn later with its
        // top at 0.225, covers them.
        p.polyline(arc({0, 0.2f}, 0.42f, 0, kPi, 16), 0.18f + ow * 2, Paint::solid(outline));
        p.polyline(arc({0, 0.2f}, 0.42f, 0, kPi, 16), 0.18f, Paint::solid(colors::withAlpha(palette().steel, color.a)));
        p.roundBox({0, -0.3f}, {1.35f + ow * 2, 1.05f + ow * 2}, 0.2f, Paint::solid(outline));
        p.roundBox({0, -0.3f}, {1.35f, 1.05f}, 0.18f,
                   Paint::linear({0, 0.2f}, colors::lighten(lc, 0.2f), {0, -0.8f}, colors::shade(lc, 0.85f)));
        p.circle({0, -0.22f}, 0.14f, Paint::solid(outline));
        p.box({0, -0.42f}, {0.1f, 0.26f}, Paint::solid(outline));
    } else if (name == "home") {
        Path h;
        Vec2 roof[3] = {{-0.95f, 0.05f}, {0.95f, 0.05f}, {0, 0.9f}};
        Vec2 body[4] = {{-0.65f, -0.85f}, {0.65f, -0.85f}, {0.65f, 0.1f}, {-0.65f, 0.1f}};
        h.addPolygon(roof, 3);
        h.addPolygon(body, 4);
        Vec2 door[4] = {{-0.2f, -0.85f}, {0.2f, -0.85f}, {0.2f, -0.3f}, {-0.2f, -0.3f}};
        h.addPolygon(door, 4, true);
        outlinedPath(p, h, Paint::solid(ink), outline, ow);
    } else if (name == "restart") {
        // Sweeps 306 degrees, from 117 to 423, which leaves a gap of 54 degrees at the top for the
        // arrowhead.
        auto a = arc({0, 0}, 0.62f, kPi * 0.65f, kPi * 2.35f, 28);
        p.polyline(a, 0.3f + ow * 2, Paint::solid(outline));
        Path head;
        // The arrowhead points along the arc where it ends.
        const float a1 = kPi * 2.35f;
        const Vec2 end = a.back(), along{-std::sin(a1), std::cos(a1)}, out{std::cos(a1), std::sin(a1)};
        Vec2 tri[3] = {end + along * 0.42f, end + out * 0.34f - along * 0.05f, end - out * 0.34f - along * 0.05f};
        head.addPolygon(tri, 3);
        outlinedPath(p, head, Paint::solid(ink), outline, ow);
        // The ring's ink comes after the head so that it covers the head's outline where the two
        // join.
        p.polyline(a, 0.3f, Paint::solid(ink));
    } else if (name == "play") {
        Path t;
        Vec2 tri[3] = {{-0.55f, -0.75f}, {0.8f, 0}, {-0.55f, 0.75f}};
        t.addPolygon(tri, 3);
        outlinedPath(p, t, Paint::solid(ink), outline, ow * 1.5f);
    } else if (name == "pause") {
        p.roundBox({-0.35f, 0}, {0.38f + ow * 2, 1.4f + ow * 2}, 0.12f, Paint::solid(outline));
        p.roundBox({0.35f, 0}, {0.38f + ow * 2, 1.4f + ow * 2}, 0.12f, Paint::solid(outline));
        p.roundBox({-0.35f, 0}, {0.38f, 1.4f}, 0.1f, Paint::solid(ink));
        p.roundBox({0.35f, 0}, {0.38f, 1.4f}, 0.1f, Paint::solid(ink));
    } else if (name == "close" || name == "plus") {
        // Both icons are the same cross; close turns it by 45 degrees. The turn is undone through
        // m at the end of the branch.
        const float rot = name == "close" ? 45.0f : 0.0f;
        const Affine m = p.transform();
        p.setTransform(m * Affine::rotation(rot));
        Path x;
        Painter::addRoundBox(x, {0, 0}, {1.6f, 0.36f}, 0.18f, 4);
        Painter::addRoundBox(x, {0, 0}, {0.36f, 1.6f}, 0.18f, 4);
        p.path(x, Paint::solid(outline));
        Path xi;
        // Here the outline has the full size and the ink is inset by ow on each side, so the cross
        // doesn't grow with its outline as most of the other shapes do.
        Painter::addRoundBox(xi, {0, 0}, {1.6f - ow * 2, 0.36f - ow * 2}, 0.14f, 4);
        Painter::addRoundBox(xi, {0, 0}, {0.36f - ow * 2, 1.6f - ow * 2}, 0.14f, 4);
        p.path(xi, Paint::solid(ink));
        p.setTransform(m);
    } else if (name == "sound" || name == "soundOff" || name == "music" || name == "musicOff") {
        const bool off = name == "soundOff" || name == "musicOff";
        if (name == "sound" || name == "soundOff") {
            Path spk;
            Vec2 pts[6] = {{-0.85f, -0.3f}, {-0.45f, -0.3f}, {0.05f, -0.75f},
                           {0.05f, 0.75f},  {-0.45f, 0.3f},  {-0.85f, 0.3f}};
            spk.addPolygon(pts, 6);
            outlinedPath(p, spk, Paint::solid(ink), outline, ow);
            // The sound waves show only while sound is on; the off state gets the slash below
            // instead.
            if (!off) {
                p.polyline(arc({0.05f, 0}, 0.4f, -0.8f, 0.8f, 10), 0.14f, Paint::solid(ink));
                p.polyline(arc({0.05f, 0}, 0.72f, -0.85f, 0.85f, 14), 0.14f, Paint::solid(ink));
            }
        } else {
            // The outlines of the note heads go first and their ink last, so the stems run into
            // the heads without a line between them.
            p.circle({-0.35f, -0.5f}, 0.3f + ow, Paint::solid(outline));
            p.circle({0.45f, -0.35f}, 0.3f + ow, Paint::solid(outline));
            Path beam;
            Vec2 pts[4] = {{-0.12f, 0.75f}, {0.7f, 0.9f}, {0.7f, 0.62f}, {-0.12f, 0.47f}};
            beam.addPolygon(pts, 4);
            outlinedPath(p, beam, Paint::solid(ink), outline, ow);
            p.box({-0.1f, 0.1f}, {0.14f, 1.25f}, Paint::solid(ink));
            p.box({0.68f, 0.25f}, {0.14f, 1.2f}, Paint::solid(ink));
            p.circle({-0.35f, -0.5f}, 0.3f, Paint::solid(ink));
            p.circle({0.45f, -0.35f}, 0.3f, Paint::solid(ink));
        }
        // Shared by the muted speaker and the muted note. The slash keeps the palette's heart
        // colour whatever the tint, taking only its alpha.
        if (off) {
            p.capsule({-0.8f, 0.8f}, {0.8f, -0.8f}, 0.12f + ow, Paint::solid(outline));
            p.capsule({-0.8f, 0.8f}, {0.8f, -0.8f}, 0.12f, Paint::solid(colors::withAlpha(palette().heart, color.a)));
        }
    } else if (name == "video") {
        p.roundBox({-0.2f, 0}, {1.2f + ow * 2, 0.95f + ow * 2}, 0.2f, Paint::solid(outline));
        p.roundBox({-0.2f, 0}, {1.2f, 0.95f}, 0.18f, Paint::solid(ink));
        Path lens;
        Vec2 pts[4] = {{0.4f, -0.15f}, {0.9f, -0.45f}, {0.9f, 0.45f}, {0.4f, 0.15f}};
        lens.addPolygon(pts, 4);
        outlinedPath(p, lens, Paint::solid(ink), outline, ow);
        Path play;
        Vec2 tri[3] = {{-0.38f, -0.25f}, {0.05f, 0}, {-0.38f, 0.25f}};
        play.addPolygon(tri, 3);
        p.path(play, Paint::solid(colors::withAlpha(palette().buttonDark, color.a)));
    } else if (name == "settings") {
        Path g;
        const int teeth = 8;
        // Each tooth takes four points: the middle two at the outer radius, the others at the
        // inner one. Eight teeth make 32 points, 11.25 degrees apart.
        for (int i = 0; i < teeth * 4; ++i) {
            float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(teeth * 4);
            float r = (i % 4 == 1 || i % 4 == 2) ? 0.9f : 0.68f;
            g.points.push_back({std::cos(a) * r, std::sin(a) * r});
        }
        // Must be set before the ellipse is added, as assigning it afterwards would discard the
        // contour end recorded for the centre.
        g.ends = {teeth * 4};
        Painter::addEllipse(g, {0, 0}, {0.3f, 0.3f}, 20, true);
        outlinedPath(p, g, Paint::solid(ink), outline, ow);
    } else if (name == "arrowLeft" || name == "arrowRight") {
        // Mirrors the right-pointing outline in x for the left arrow.
        const float d = name == "arrowRight" ? 1.0f : -1.0f;
        Path a;
        Vec2 pts[7] = {{-0.8f * d, 0.2f},  {0.05f * d, 0.2f},  {0.05f * d, 0.7f}, {0.85f * d, 0},
                       {0.05f * d, -0.7f}, {0.05f * d, -0.2f}, {-0.8f * d, -0.2f}};
        a.addPolygon(pts, 7);
        outlinedPath(p, a, Paint::solid(ink), outline, ow);
    } else if (name == "check") {
        std::vector<Vec2> pts = {{-0.7f, 0.0f}, {-0.2f, -0.5f}, {0.75f, 0.55f}};
        p.polyline(pts, 0.32f + ow * 2, Paint::solid(outline));
        p.polyline(pts, 0.32f, Paint::solid(ink));
    } else if (name == "hand") {
        // A pointing hand for the tutorial; it bobs slowly.
        const float bob = 0.08f * std::sin(static_cast<float>(time) * 3.0f);
        const Color skin = col(palette().skin);
        // Both outlines are laid before either fill, so finger and fist merge into one shape.
        // Every part adds bob and they move together, by up to 0.08 of half the box's shorter
        // side.
        p.capsule({0.0f, 0.1f + bob}, {0.0f, 0.85f + bob}, 0.18f + ow, Paint::solid(outline));
        p.roundBox({0.12f, -0.35f + bob}, {0.95f + ow * 2, 0.9f + ow * 2}, 0.32f, Paint::solid(outline));
        p.capsule({0.0f, 0.1f + bob}, {0.0f, 0.85f + bob}, 0.18f, Paint::solid(skin));
        p.roundBox({0.12f, -0.35f + bob}, {0.95f, 0.9f}, 0.3f, Paint::solid(skin));
        for (int i = 0; i < 3; ++i)
            p.box({0.02f + 0.22f * static_cast<float>(i), -0.02f + bob}, {0.05f, 0.22f},
                  Paint::solid(colors::withAlpha(palette().outline, 0.4f)));
    } else if (name == "gift") {
        const Color gc = col(palette().heart);
        p.roundBox({0, -0.3f}, {1.4f + ow * 2, 1.0f + ow * 2}, 0.12f, Paint::solid(outline));
        p.roundBox({0, -0.3f}, {1.4f, 1.0f}, 0.1f, Paint::solid(gc));
        p.roundBox({0, 0.3f}, {1.6f + ow * 2, 0.36f + ow * 2}, 0.1f, Paint::solid(outline));
        p.roundBox({0, 0.3f}, {1.6f, 0.36f}, 0.08f, Paint::solid(colors::lighten(gc, 0.15f)));
        // The band runs from -0.8, the bottom of the box, to 0.56, above the lid, where it meets
        // the two loops of the bow.
        p.box({0, -0.12f}, {0.28f, 1.36f}, Paint::solid(colors::withAlpha(palette().gold, color.a)));
        p.strokeCircle({-0.25f, 0.65f}, 0.2f, 0.12f, Paint::solid(colors::withAlpha(palette().gold, color.a)));
        p.strokeCircle({0.25f, 0.65f}, 0.2f, 0.12f, Paint::solid(colors::withAlpha(palette().gold, color.a)));
    } else if (name == "skip") {
        Path t;
        Vec2 a[3] = {{-0.85f, -0.65f}, {0.0f, 0}, {-0.85f, 0.65f}};
        Vec2 b2[3] = {{-0.05f, -0.65f}, {0.8f, 0}, {-0.05f, 0.65f}};
        t.addPolygon(a, 3);
        t.addPolygon(b2, 3);
        outlinedPath(p, t, Paint::solid(ink), outline, ow);
    } else if (name == "key") {
        const Color kc = col(palette().gold);
        p.strokeCircle({-0.45f, 0.2f}, 0.32f, 0.2f + ow * 2, Paint::solid(outline));
        p.strokeCircle({-0.45f, 0.2f}, 0.32f, 0.2f, Paint::solid(kc));
        p.capsule({-0.15f, 0.0f}, {0.8f, -0.55f}, 0.1f + ow, Paint::solid(outline));
        p.capsule({-0.15f, 0.0f}, {0.8f, -0.55f}, 0.1f, Paint::solid(kc));
        p.box({0.55f, -0.62f}, {0.14f, 0.3f}, Paint::solid(kc));
    }
    p.setTransform(saved);
}

// Draws the track, then the fill, then the knob. Unlike the panel and button colours, white has no
// special meaning here and both colours are used as given.
void drawSlider(Painter& p, const UiBox& b, float v, const Color& backIn, const Color& fillIn, bool knob, float k) {
    if (b.size.x <= 0 || b.size.y <= 0) return;
    v = std::clamp(v, 0.0f, 1.0f);
    const float h = b.size.y, r = h * 0.5f;
    const Vec2 c = centreOf(b);
    const Color back = backIn, fill = fillIn;
    // The track's rim keeps an alpha of at least 0.6, so the slider's extent stays visible even
    // when its back is transparent.
    p.roundBox(c, b.size + Vec2{4 * k, 4 * k}, r + 2 * k,
               Paint::solid(colors::withAlpha(colors::shade(back, 0.6f), std::max(back.a, 0.6f))));
    p.roundBox(c, b.size, r, Paint::solid(back));
    const float fw = b.size.x * v;
    if (fw > 0.5f) {
        // A fill narrower than the bar's height keeps its round end by shrinking in height too.
        const float fh = std::min(h, std::max(fw, h * 0.35f));
        const Vec2 fc{b.min.x + fw * 0.5f, c.y};
        p.roundBox(fc, {fw, fh}, std::min(fh, fw) * 0.5f,
                   Paint::linear({0, c.y - h * 0.5f}, colors::lighten(fill, 0.25f), {0, c.y + h * 0.5f}, fill));
        // Gloss needs a fill longer than the bar is high; that also keeps its width, fw - 0.6 * h,
        // positive.
        if (fw > h)
            p.roundBox({fc.x, c.y - h * 0.2f}, {fw - h * 0.6f, h * 0.2f}, h * 0.1f,
                       Paint::solid({1, 1, 1, 0.3f * fill.a}));
    }
    if (knob) {
        // The knob is centred on the end of the fill and wider than the bar is high, so at 0 and 1
        // it hangs over the ends of the box.
        const Vec2 kc{b.min.x + fw, c.y};
        p.circle(kc, h * 0.85f + 2 * k, Paint::solid(colors::withAlpha(palette().outline, 0.6f)));
        p.circle(kc, h * 0.85f, Paint::radial(kc - Vec2{h * 0.2f, h * 0.3f}, h, {1, 1, 1, 1}, palette().panelShade));
    }
}

// A count of hearts as a row of heart icons, full ones first, each as tall as the box.
void drawHearts(Painter& p, const UiBox& b, float value, float minValue, float maxValue, const Color&, const Color&,
                float k, double time) {
    // One heart stands for one whole unit of the range, up to 12. Fractions round to the nearest,
    // so 1.5 above the minimum shows two full hearts; an empty or reversed range draws nothing.
    const int slots = std::clamp(static_cast<int>(std::lround(maxValue - minValue)), 0, 12);
    if (slots == 0 || b.size.x <= 0 || b.size.y <= 0) return;
    const int full = std::clamp(static_cast<int>(std::lround(value - minValue)), 0, slots);
    // Hearts shrink when the box is too narrow for them at full height. Three slots in a box of
    // 200 by 40 are 40 wide with gaps of 40; in one of 90 by 40 they are 30 wide with no gap and
    // centred vertically.
    const float side = std::min(b.size.y, b.size.x / static_cast<float>(slots));
    // The first and last hearts touch the box's ends. The max avoids dividing by zero for a single
    // heart, which then sits at the left.
    const float gap = (b.size.x - side * static_cast<float>(slots)) / static_cast<float>(std::max(1, slots - 1));
    for (int i = 0; i < slots; ++i) {
        const UiBox cell{{b.min.x + static_cast<float>(i) * (side + gap), b.min.y + (b.size.y - side) * 0.5f},
                         {side, side}};
        // White makes each icon use its own colours; the slider's two colours are ignored.
        drawIcon(p, cell, i < full ? "heart" : "heartEmpty", {1, 1, 1, 1}, k, time);
    }
}

}  // namespace

void registerUiLooks(eng::looks::Library& lib) {
    lib.addSprite("backdrop", [](Painter& p, const UiBox& b, const Color& c, float, float k, bool, bool, double) {
        drawBackdrop(p, b, c, k);
    });
    lib.addSprite("panel", [](Painter& p, const UiBox& b, const Color& c, float radius, float k, bool, bool, double) {
        drawPanel(p, b, c, radius, k);
    });
    lib.addSprite("ribbon", [](Painter& p, const UiBox& b, const Color& c, float, float k, bool, bool, double) {
        drawRibbon(p, b, c, k);
    });
    // Buttons draw their own held look; the rest are darkened by the button's pressed tint.
    lib.addSprite(
        "button",
        [](Painter& p, const UiBox& b, const Color& c, float radius, float k, bool pressed, bool, double) {
            drawButton(p, b, c, radius, k, pressed, false);
        },
        true);
    lib.addSprite(
        "buttonRound",
        [](Painter& p, const UiBox& b, const Color& c, float radius, float k, bool pressed, bool, double) {
            drawButton(p, b, c, radius, k, pressed, true);
        },
        true);
    for (const char* icon : kIcons) {
        // The lambda captures its own copy of the string, so the sprite carries the name drawIcon
        // needs on every draw.
        const std::string name = icon;
        lib.addSprite(
            name, [name](Painter& p, const UiBox& b, const Color& c, float, float k, bool pressed, bool, double time) {
                UiBox ib = b;
                // Only min moves while the size stays, so a held icon shifts down whole instead of
                // shrinking.
                if (pressed) ib.min.y += 3 * k;
                drawIcon(p, ib, name, c, k, time);
            });
    }
    // The plain bar is set as the library's slider drawing, while hearts is added as a style under
    // its own name.
    lib.setSlider(drawSlider);
    lib.addSliderStyle("hearts", drawHearts);
}

}  // namespace looks
