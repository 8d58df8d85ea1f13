#pragma once
#include <string>
#include <vector>

#include "engine/render/liquid.h"
#include "engine/render/raster.h"

namespace eng::gfx {

class Font;

// One frame's drawing, recorded in order by the render module and then played into a surface.
// Game code never sees it: components describe what they look like, the render module turns
// that into commands here.
class DrawList {
public:
    struct TextCmd {
        std::string text;
        Vec2 pen;          // start of the baseline, pixels
        float px = 16;     // line height, pixels
        Color color;
        float outline = 0;  // pixels
        Color outlineColor;
        const Font* font = nullptr;
    };

    void clear();
    // Later commands are confined to this rectangle (the letterboxed view, a panel).
    void setClip(const IRect& r);
    // Paths and paints in surface pixels.
    void fill(Path path, const Paint& paint, float opacity = 1);
    void text(TextCmd cmd);
    void liquid(LiquidLayer layer);
    // Copies a picture (opaque) with its top-left corner at x, y; the picture must outlive execute().
    void image(const Surface* picture, int x, int y);

    // Plays every command into the surface, in order.
    void execute(Surface& s);

    int commandCount() const { return static_cast<int>(cmds_.size()); }
    int fillCount() const;
    int textCount() const;
    int liquidCount() const;

private:
    enum class Kind { Clip, Fill, Text, Liquid, Image };
    struct Cmd {
        Kind kind;
        int index;   // into the matching store
    };
    struct FillCmd {
        Path path;
        Paint paint;
        float opacity;
    };
    std::vector<Cmd> cmds_;
    std::vector<FillCmd> fills_;
    std::vector<TextCmd> texts_;
    std::vector<LiquidLayer> liquids_;
    std::vector<IRect> clips_;
    struct ImageCmd {
        const Surface* picture;
        int x, y;
    };
    std::vector<ImageCmd> images_;
    size_t fillUsed_ = 0;   // fills_ keeps its paths' memory from frame to frame
    Rasterizer raster_;
    LiquidDrawer liquidDrawer_;
};

}  // namespace eng::gfx
