#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/surface.h"

namespace eng::gfx {

// A TrueType font rasterized on demand; glyph bitmaps are cached per pixel size (and outline
// width). Text is UTF-8; characters the font lacks draw as its missing-glyph box.
class Font {
public:
    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    /// False (and the font stays unusable) when the file cannot be read or is not a font.
    bool load(const std::filesystem::path& file);
    bool loaded() const { return info_ != nullptr; }
    /// Which load of any font this one's glyphs come from (each load in the process has its own):
    /// a run laid out from an earlier load points at freed glyphs.
    long long loadId() const { return loadId_; }

    /// The game's UI font: content/fonts/ui.ttf if present, else the system's DejaVu Sans Bold.
    /// Loaded once per process; check loaded() before relying on it.
    static Font& ui(const std::filesystem::path& contentDir = {});

    /// Width in pixels of one line at a line height of `px` pixels.
    float measure(std::string_view text, float px) const;
    /// Draws one line with its baseline at y (pixels, y down), from x. An outline of `outlinePx`
    /// (0: none) in outlineColor goes under the glyphs.
    void draw(Surface& s, const IRect& clip, std::string_view text, float x, float baseline, float px,
              const Color& color, float outlinePx = 0, const Color& outlineColor = {0, 0, 0, 1}) const;

    struct Glyph {
        int w = 0, h = 0, xoff = 0, yoff = 0;  ///< bitmap placement from the pen
        std::vector<std::uint8_t> alpha;
    };
    /// One line laid out: every glyph's bitmap and where it goes. Laying out fills the glyph cache,
    /// so it belongs to one thread; the run may then be drawn from several threads at once (the
    /// bitmaps stay where they are for the font's life).
    struct Run {
        struct Placed {
            const Glyph* glyph;
            int x, y;      ///< the bitmap's top-left corner, pixels
            bool outline;  ///< drawn in the outline colour
        };
        std::vector<Placed> glyphs;  ///< outlines first, so one glyph's outline never covers its neighbour
        int top = 0, bottom = 0;     ///< the rows the bitmaps cover
        int left = 0, right = 0;     ///< and the columns
    };
    void layout(std::string_view text, float x, float baseline, float px, float outlinePx, Run& out) const;
    void draw(Surface& s, const IRect& clip, const Run& run, const Color& color, const Color& outlineColor) const;
    /// Distance from the baseline up to the top and down to the bottom of a line, pixels.
    float ascent(float px) const;
    float descent(float px) const;

    static std::vector<std::uint32_t> decodeUtf8(std::string_view text);

private:
    const Glyph& glyph(std::uint32_t cp, int px, int outline) const;
    float scaleFor(float px) const;

    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    mutable std::unordered_map<std::uint64_t, Glyph> cache_;
    long long loadId_ = 0;
};

}  // namespace eng::gfx
