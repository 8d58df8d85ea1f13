#pragma once
#include <string>
#include <vector>

#include "engine/render/painter.h"

// How the game's things look: the drawing behind each renderer style and each UI sprite.
// Internal to the render module.
namespace eng::looks {

// A shape in a frame of world units (translation and rotation only), so decorations keep their
// size whatever the object's scale.
struct Shape {
    enum class Kind { Box, RoundBox, Circle, Capsule, Polygon, Chain };
    Kind kind = Kind::Box;
    Vec2 centre;                 // box, round box, circle, capsule
    Vec2 size{1, 1};             // full extents (circle: diameters)
    float corner = 0;            // round box
    std::vector<Vec2> points;    // polygon, chain
    bool loop = false;           // chain
    float width = 0.12f;         // chain thickness
};

struct Style {
    std::string name;            // "", "wall", "ground", ...
    Color color{1, 1, 1, 1};     // tint (white keeps the palette) or, for plain, the fill
    Color outline{0, 0, 0, 0};   // alpha 0: the style's own
    float outlineWidth = 0;      // 0: the style's own
    int handleEnd = 1;           // pins
    float seed = 0;              // per-object variation (speckles, puff phases)
};

// Painter transform: the shape's frame to surface pixels.
void drawShape(gfx::Painter& p, const Shape& s, const Style& st, double time);

// The finger trail: world points oldest first, painter transform world to pixels.
void drawTrail(gfx::Painter& p, const std::vector<Vec2>& pts, float width, const Color& c);

// The scene backdrop painted into a surface of the view's size.
void paintBackdrop(gfx::Surface& out, const Color& background);

// ---- UI, in surface pixels (y down); `k` is surface pixels per reference pixel.
struct UiBox {
    Vec2 min;    // top-left
    Vec2 size;
    Vec2 centre() const { return min + size * 0.5f; }
};
// An Image widget: sprite "" (plain rounded rectangle), "backdrop", "panel", "ribbon", "button",
// "buttonRound", "circle", "bar", or an icon: "heart", "star", "starEmpty", "coin", "lock", "home",
// "restart", "play", "pause", "close", "plus", "sound", "soundOff", "music", "musicOff", "video",
// "settings", "arrowLeft", "arrowRight", "check", "hand", "gift", "skip", "key". White keeps an
// icon's own colours, any other colour paints it. Unknown names draw plainly.
void drawImage(gfx::Painter& p, const UiBox& b, const std::string& sprite, const Color& color, float cornerRadius,
               float k, bool pressed, bool disabled, double time);
void drawSlider(gfx::Painter& p, const UiBox& b, float value01, const Color& back, const Color& fill, bool knob, float k);
// Is this a sprite name drawUiImage knows?
bool knownSprite(const std::string& sprite);

}  // namespace eng::looks
