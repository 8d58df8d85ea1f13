/*
 * Builds painter geometry from shapes and keeps a registry of drawing callbacks found by name.
 * Fills go through shapePath, while strokes pick a painter call per shape kind. The library's draw
 * methods hand over to a registered callback when there is one and otherwise paint plain geometry,
 * so callbacks have to be added before the frame that should show them.
 */
#include "engine/render/looks.h"

#include <algorithm>
#include <cmath>

#include "engine/render/color_ops.h"

namespace eng::looks {

using gfx::Paint;
using gfx::Painter;
using gfx::Path;

namespace {

// An explicit width wins. Otherwise the outline is worldDefault units but never thinner than
// minPixels on screen: with 0.04 and 1.5, a scale of 20 pixels per unit gives 0.075, and 100 gives
// 0.04. The floor on the scale prevents a division by zero.
float outlineFor(const Painter& p, const Style& st, float worldDefault, float minPixels) {
    if (st.outlineWidth > 0) return st.outlineWidth;
    float ps = std::max(p.pixelScale(), 1e-3f);
    return std::max(worldDefault, minPixels / ps);
}

Vec2 centreOf(const UiBox& b) { return b.min + b.size * 0.5f; }

}  // namespace

void shapePath(const Painter& p, const Shape& s, Path& out) {
    switch (s.kind) {
        case Shape::Kind::Box:
            Painter::addRoundBox(out, s.centre, s.size, 0, 0);
            break;
        case Shape::Kind::RoundBox:
            // A corner is a quarter turn, so it takes a quarter of the circle's segments, but at
            // least two.
            Painter::addRoundBox(out, s.centre, s.size, s.corner, std::max(2, p.circleSegments(s.corner) / 4));
            break;
        case Shape::Kind::Circle:
            Painter::addEllipse(out, s.centre, s.size * 0.5f, p.circleSegments(std::max(s.size.x, s.size.y) * 0.5f));
            break;
        case Shape::Kind::Capsule: {
            float r = std::min(s.size.x, s.size.y) * 0.5f;
            // The axis stops one radius short of each end so the caps stay inside size: 4 by 1
            // gives r 0.5 and cap centres at x -1.5 and 1.5. Equal sides give a zero axis.
            Vec2 axis = s.size.x >= s.size.y ? Vec2{s.size.x * 0.5f - r, 0} : Vec2{0, s.size.y * 0.5f - r};
            Painter::addCapsule(out, s.centre - axis, s.centre + axis, r, std::max(3, p.circleSegments(r) / 2));
            break;
        }
        case Shape::Kind::Polygon:
            if (s.points.size() >= 3) out.addPolygon(s.points.data(), static_cast<int>(s.points.size()));
            break;
        case Shape::Kind::Chain:
            // A chain has no area. Its path stays empty and fills skip it; strokeShape and
            // drawPlain draw it as a polyline.
            break;
    }
}

void fillShape(Painter& p, const Shape& s, const Paint& paint, float opacity) {
    Path path;
    shapePath(p, s, path);
    if (!path.empty()) p.path(std::move(path), paint, opacity);
}

void fillShapeShifted(Painter& p, const Shape& s, const Color& c, Vec2 pixelShift) {
    Path path;
    shapePath(p, s, path);
    if (path.empty()) return;
    // The translation comes after the painter's transform, so the shift stays in pixels whatever
    // the shape's rotation. The path is then already in pixels and goes straight to the list,
    // which is why the tint is applied by hand.
    path.transform(gfx::Affine::translation(pixelShift) * p.transform());
    p.list().fill(std::move(path), Paint::solid(p.tinted(c)));
}

void strokeShape(Painter& p, const Shape& s, float w, const Paint& paint, float opacity) {
    switch (s.kind) {
        case Shape::Kind::Box:
            p.strokeBox(s.centre, s.size, w, paint, opacity);
            break;
        case Shape::Kind::RoundBox:
            p.strokeRoundBox(s.centre, s.size, s.corner, w, paint, opacity);
            break;
        case Shape::Kind::Circle:
            if (std::fabs(s.size.x - s.size.y) < 1e-4f)
                p.strokeCircle(s.centre, s.size.x * 0.5f, w, paint, opacity);
            else {
                Path path;
                int n = p.circleSegments(std::max(s.size.x, s.size.y) * 0.5f);
                // The ring straddles the outline by half of w on each side: radii 2 and 1 with w
                // 0.2 give an outer 2.1 by 1.1 and an inner 1.9 by 0.9.
                Painter::addEllipse(path, s.centre, s.size * 0.5f + Vec2{w * 0.5f, w * 0.5f}, n);
                Vec2 inner = s.size * 0.5f - Vec2{w * 0.5f, w * 0.5f};
                // A stroke too wide to leave a hole has no inner ellipse and is drawn solid.
                if (inner.x > 0 && inner.y > 0) Painter::addEllipse(path, s.centre, inner, n, true);
                p.path(std::move(path), paint, opacity);
            }
            break;
        case Shape::Kind::Capsule: {
            float r = std::min(s.size.x, s.size.y) * 0.5f;
            Vec2 axis = s.size.x >= s.size.y ? Vec2{s.size.x * 0.5f - r, 0} : Vec2{0, s.size.y * 0.5f - r};
            p.strokeCapsule(s.centre - axis, s.centre + axis, r, w, paint, opacity);
            break;
        }
        case Shape::Kind::Polygon:
            p.strokePolygon(s.points, w, paint, opacity);
            break;
        case Shape::Kind::Chain:
            p.polyline(s.points, w, paint, opacity, s.loop);
            break;
    }
}

void drawPlain(Painter& p, const Shape& s, const Style& st) {
    if (s.kind == Shape::Kind::Chain) {
        p.polyline(s.points, s.width, Paint::solid(st.color), 1, s.loop);
        return;
    }
    fillShape(p, s, Paint::solid(st.color));
    if (st.outline.a > 0) strokeShape(p, s, outlineFor(p, st, 0.04f, 1.5f), Paint::solid(st.outline));
}

// Built on the first call, so other static initialisers can already register looks.
Library& Library::shared() {
    static Library lib;
    return lib;
}

void Library::addSprite(const std::string& name, SpriteLook look, bool showsPress) {
    sprites_[name] = Sprite{std::move(look), showsPress};
}

void Library::addLiquid(const std::string& name, LiquidLook look) {
    // Replacing in place keeps the entry's index, so indices already handed out stay valid and the
    // fallback at index 0 does not move.
    for (auto& [n, l] : liquids_)
        if (n == name) {
            l = std::move(look);
            return;
        }
    liquids_.emplace_back(name, std::move(look));
}

// Check for -1 before passing the result to liquid(), which indexes without a range check.
int Library::liquidIndex(const std::string& name) const {
    for (size_t i = 0; i < liquids_.size(); ++i)
        if (liquids_[i].first == name) return static_cast<int>(i);
    return liquids_.empty() ? -1 : 0;
}

bool Library::spriteShowsPress(const std::string& sprite) const {
    auto it = sprites_.find(sprite);
    return it != sprites_.end() && it->second.showsPress;
}

void Library::drawShape(Painter& p, const Shape& s, const Style& st, double time) const {
    // An entry holding an empty function counts as missing, since calling it would throw.
    if (!st.name.empty())
        if (auto it = shapes_.find(st.name); it != shapes_.end() && it->second) return it->second(p, s, st, time);
    drawPlain(p, s, st);
}

void Library::drawImage(Painter& p, const UiBox& b, const std::string& sprite, const Color& colorIn, float cornerRadius,
                        float k, bool pressed, bool disabled, double time) const {
    if (b.size.x <= 0 || b.size.y <= 0) return;
    Color color = colorIn;
    if (disabled) {
        // The channel mean is squeezed into 0.1 to 0.9: pure red becomes a grey of about 0.37.
        // White would land at 0.9 and hardly look disabled, so it gets a darker fixed grey.
        float g = (color.r + color.g + color.b) / 3.0f;
        color = {g * 0.8f + 0.1f, g * 0.8f + 0.1f, g * 0.8f + 0.1f, color.a};
        if (colors::isWhite(colorIn)) color = {0.72f, 0.72f, 0.72f, colorIn.a};
    }
    // These two names are settled before the registry is searched, so a look added under them is
    // not used here; "circle" is tested after it and can be replaced. A bar without a radius takes
    // half its height.
    if (sprite.empty() || sprite == "bar") {
        const float r = cornerRadius > 0 ? cornerRadius * k : (sprite == "bar" ? b.size.y * 0.5f : 0.0f);
        if (r > 0)
            p.roundBox(centreOf(b), b.size, r, Paint::solid(color));
        else
            p.box(centreOf(b), b.size, Paint::solid(color));
        return;
    }
    if (auto it = sprites_.find(sprite); it != sprites_.end() && it->second.draw)
        return it->second.draw(p, b, color, cornerRadius, k, pressed, disabled, time);
    if (sprite == "circle") {
        p.ellipse(centreOf(b), b.size * 0.5f, Paint::solid(color));
        return;
    }
    // A name nobody drew: a plain rectangle keeps the layout readable.
    const float r = cornerRadius > 0 ? cornerRadius * k : 0.0f;
    p.roundBox(centreOf(b), b.size, r, Paint::solid(color));
}

void Library::drawSlider(Painter& p, const UiBox& b, float v, const Color& back, const Color& fill, bool knob,
                         float k) const {
    // A custom slider receives the value unclamped and the box unchecked; the guards below serve
    // the plain bar only.
    if (slider_) return slider_(p, b, v, back, fill, knob, k);
    if (b.size.x <= 0 || b.size.y <= 0) return;
    v = std::clamp(v, 0.0f, 1.0f);
    p.box(centreOf(b), b.size, Paint::solid(back));
    const float fw = b.size.x * v;
    // Boxes are placed by centre, so a left-aligned fill sits half its width in: 200 wide at 0.25
    // gives a 50 wide box centred 25 from the left.
    if (fw > 0) p.box({b.min.x + fw * 0.5f, b.min.y + b.size.y * 0.5f}, {fw, b.size.y}, Paint::solid(fill));
}

void Library::drawTrail(Painter& p, const std::vector<Vec2>& pts, float width, const Color& c) const {
    if (trail_) return trail_(p, pts, width, c);
    // Points run oldest first, so the line grows from zero width at the tail to full width at the
    // newest point.
    if (pts.size() >= 2) p.taperedLine(pts, 0, width, Paint::solid(c));
}

void Library::paintBackdrop(gfx::Surface& out, const Color& bg) const {
    if (backdrop_) return backdrop_(out, bg);
    // Alpha is forced to 1 so the backdrop is opaque even when the camera's colour is not.
    const gfx::Pixel px = gfx::toPixel(colors::withAlpha(bg, 1));
    for (int y = 0; y < out.height(); ++y) std::fill(out.row(y), out.row(y) + out.width(), px);
}

}  // namespace eng::looks
