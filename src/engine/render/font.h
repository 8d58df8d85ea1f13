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

    /// The game's UI font: content/fonts/ui.ttf if present, else the system's DejaVu Sans Bold.
    /// Loaded once per process; check loaded() before relying on it.
    static Font& ui(const std::filesystem::path& contentDir = {});

    /// Width in pixels of one line at a line height of `px` pixels.
    float measure(std::string_view text, float px) const;
    /// Draws one line with its baseline at y (pixels, y down), from x. An outline of `outlinePx`
    /// (0: none) in outlineColor goes under the glyphs.
    void draw(Surface& s, const IRect& clip, std::string_view text, float x, float baseline, float px,
              const Color& color, float outlinePx = 0, const Color& outlineColor = {0, 0, 0, 1}) const;
    /// Rasterizes the glyphs draw() will need for this text, so that several threads may then
    /// draw it at once (draw only reads the cache when everything is there).
    void prepare(std::string_view text, float px, float outlinePx = 0) const;
    /// Distance from the baseline up to the top and down to the bottom of a line, pixels.
    float ascent(float px) const;
    float descent(float px) const;

    static std::vector<std::uint32_t> decodeUtf8(std::string_view text);

private:
    struct Glyph {
        int w = 0, h = 0, xoff = 0, yoff = 0;  ///< bitmap placement from the pen
        std::vector<std::uint8_t> alpha;
    };
    const Glyph& glyph(std::uint32_t cp, int px, int outline) const;
    float scaleFor(float px) const;

    std::vector<unsigned char> data_;
    struct Info;
    std::unique_ptr<Info> info_;
    mutable std::unordered_map<std::uint64_t, Glyph> cache_;
};

}  // namespace eng::gfx
