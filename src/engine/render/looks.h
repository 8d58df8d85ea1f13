#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/liquid.h"
#include "engine/render/painter.h"

// Named looks: the drawing behind each renderer style, UI sprite and liquid kind. A game fills
// the shared Library with its own art; the render module asks it by name and draws plainly
// whatever no look was given for, so a scene without art still shows its layout.
namespace eng::looks {

// A shape in a frame of world units (translation and rotation only), so decorations keep their
// size whatever the object's scale.
struct Shape {
    enum class Kind { Box, RoundBox, Circle, Capsule, Polygon, Chain };
    Kind kind = Kind::Box;
    Vec2 centre;               ///< box, round box, circle, capsule
    Vec2 size{1, 1};           ///< full extents (circle: diameters)
    float corner = 0;          ///< round box
    std::vector<Vec2> points;  ///< polygon, chain
    bool loop = false;         ///< chain
    float width = 0.12f;       ///< chain thickness
};

struct Style {
    std::string name;           ///< the renderer's style; "" is a plain fill
    Color color{1, 1, 1, 1};    ///< tint (white keeps the look's own colours) or, for plain, the fill
    Color outline{0, 0, 0, 0};  ///< alpha 0: the style's own
    float outlineWidth = 0;     ///< 0: the style's own
    int handleEnd = 1;          ///< which end of the long axis carries a handle
    float seed = 0;             ///< per-object variation (speckles, puff phases)
};

// UI rectangles are in surface pixels (y down); `k` is surface pixels per reference pixel.
struct UiBox {
    Vec2 min;  ///< top-left
    Vec2 size;
    Vec2 centre() const { return min + size * 0.5f; }
};

// Geometry every look builds on; painter transform: the shape's frame to pixels.
void shapePath(const gfx::Painter& p, const Shape& s, gfx::Path& out);
void fillShape(gfx::Painter& p, const Shape& s, const gfx::Paint& paint, float opacity = 1);
// The same shape moved by a pixel offset (drop shadows fall straight down on screen).
void fillShapeShifted(gfx::Painter& p, const Shape& s, const Color& c, Vec2 pixelShift);
void strokeShape(gfx::Painter& p, const Shape& s, float w, const gfx::Paint& paint, float opacity = 1);
// A plain fill in the style's colour, outlined when the style gives an outline colour.
void drawPlain(gfx::Painter& p, const Shape& s, const Style& st);

using ShapeLook = std::function<void(gfx::Painter&, const Shape&, const Style&, double time)>;
using SpriteLook = std::function<void(gfx::Painter&, const UiBox&, const Color& color, float cornerRadius, float k,
                                      bool pressed, bool disabled, double time)>;
using SliderLook = std::function<void(gfx::Painter&, const UiBox&, float value01, const Color& back, const Color& fill,
                                      bool knob, float k)>;
// World points oldest first, painter transform world to pixels.
using TrailLook = std::function<void(gfx::Painter&, const std::vector<Vec2>& points, float width, const Color&)>;
// A slider drawn another way than as a bar (a row of icons, say): its value and range as given.
using SliderStyle = std::function<void(gfx::Painter&, const UiBox&, float value, float minValue, float maxValue,
                                       const Color& back, const Color& fill, float k, double time)>;
// Paints a surface of the view's size behind the world; background is the first camera's colour.
using BackdropLook = std::function<void(gfx::Surface&, const Color& background)>;

// A kind of liquid: how its body is shaded, and what is drawn over it (particles in pixels,
// painter transform identity).
struct LiquidLook {
    gfx::LiquidShading shading = gfx::LiquidShading::Rippled;
    gfx::LiquidColors colors;
    std::function<void(gfx::Painter&, const std::vector<Vec2>& particles, float radius, double time)> over;
};

// Colours the render module uses itself.
struct Theme {
    Color letterbox{0, 0, 0, 1};    ///< the bars beside a letterboxed view
    Color textRim{0, 0, 0, 0.85f};  ///< rim and drop of light text
    Color ink{0, 0, 0, 1};          ///< a stick rig's eyes
};

class Library {
public:
    static Library& shared();

    void addShape(const std::string& style, ShapeLook look) { shapes_[style] = std::move(look); }
    /// showsPress: the sprite draws its own held look (otherwise a held button darkens it).
    void addSprite(const std::string& name, SpriteLook look, bool showsPress = false);
    /// The first liquid added also draws every liquid name nobody added.
    void addLiquid(const std::string& name, LiquidLook look);
    void setSlider(SliderLook look) { slider_ = std::move(look); }
    void addSliderStyle(const std::string& name, SliderStyle style) { sliderStyles_[name] = std::move(style); }
    const SliderStyle* sliderStyle(const std::string& name) const {
        auto it = sliderStyles_.find(name);
        return it == sliderStyles_.end() || !it->second ? nullptr : &it->second;
    }
    void setTrail(TrailLook look) { trail_ = std::move(look); }
    void setBackdrop(BackdropLook look) { backdrop_ = std::move(look); }
    void setTheme(const Theme& t) { theme_ = t; }

    const Theme& theme() const { return theme_; }
    /// Index of the look a liquid name draws with (-1: none added), and that look.
    int liquidIndex(const std::string& name) const;
    const LiquidLook& liquid(int index) const { return liquids_[static_cast<size_t>(index)].second; }
    int liquidCount() const { return static_cast<int>(liquids_.size()); }
    bool spriteShowsPress(const std::string& sprite) const;

    void drawShape(gfx::Painter& p, const Shape& s, const Style& st, double time) const;
    /// Sprite "" is a plain rectangle with cornerRadius, "bar" a pill, "circle" an ellipse; a
    /// name nobody added draws as a plain rectangle. Disabled images are greyed first.
    void drawImage(gfx::Painter& p, const UiBox& b, const std::string& sprite, const Color& color, float cornerRadius,
                   float k, bool pressed, bool disabled, double time) const;
    void drawSlider(gfx::Painter& p, const UiBox& b, float value01, const Color& back, const Color& fill, bool knob,
                    float k) const;
    void drawTrail(gfx::Painter& p, const std::vector<Vec2>& pts, float width, const Color& c) const;
    void paintBackdrop(gfx::Surface& out, const Color& background) const;

private:
    struct Sprite {
        SpriteLook draw;
        bool showsPress = false;
    };
    std::unordered_map<std::string, ShapeLook> shapes_;
    std::unordered_map<std::string, Sprite> sprites_;
    std::vector<std::pair<std::string, LiquidLook>> liquids_;
    SliderLook slider_;
    std::unordered_map<std::string, SliderStyle> sliderStyles_;
    TrailLook trail_;
    BackdropLook backdrop_;
    Theme theme_;
};

// The shared library's drawing, for overlays that draw the game's UI pieces.
inline void drawImage(gfx::Painter& p, const UiBox& b, const std::string& sprite, const Color& color,
                      float cornerRadius, float k, bool pressed, bool disabled, double time) {
    Library::shared().drawImage(p, b, sprite, color, cornerRadius, k, pressed, disabled, time);
}
inline void drawSlider(gfx::Painter& p, const UiBox& b, float value01, const Color& back, const Color& fill, bool knob,
                       float k) {
    Library::shared().drawSlider(p, b, value01, back, fill, knob, k);
}

}  // namespace eng::looks
