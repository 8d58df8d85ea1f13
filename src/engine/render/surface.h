#pragma once
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/math.h"

namespace eng::gfx {

// A packed pixel: bytes R, G, B, A in memory order (what PNG writing and the window's texture take).
using Pixel = std::uint32_t;

constexpr Pixel packPixel(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    return static_cast<Pixel>(r) | (static_cast<Pixel>(g) << 8) | (static_cast<Pixel>(b) << 16) |
           (static_cast<Pixel>(a) << 24);
}
constexpr std::uint8_t pixelR(Pixel p) { return static_cast<std::uint8_t>(p & 0xFF); }
constexpr std::uint8_t pixelG(Pixel p) { return static_cast<std::uint8_t>((p >> 8) & 0xFF); }
constexpr std::uint8_t pixelB(Pixel p) { return static_cast<std::uint8_t>((p >> 16) & 0xFF); }
constexpr std::uint8_t pixelA(Pixel p) { return static_cast<std::uint8_t>(p >> 24); }
// Colour channels 0..1 to a pixel (clamped).
Pixel toPixel(const Color& c);
Color toColor(Pixel p);

// An integer rectangle in surface pixels: x, y of the top-left corner, y growing downward.
struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    bool contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
    IRect intersect(const IRect& o) const;
    /// The smallest rectangle holding both; an empty one adds nothing.
    IRect unite(const IRect& o) const;
    bool operator==(const IRect&) const = default;
};

// An off-screen RGBA image that everything is drawn into; the window only presents it.
class Surface {
public:
    Surface() = default;
    Surface(int width, int height) { resize(width, height); }

    /// Contents are undefined after a size change.
    void resize(int width, int height);
    int width() const { return w_; }
    int height() const { return h_; }
    IRect rect() const { return {0, 0, w_, h_}; }

    Pixel* row(int y) { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(w_); }
    const Pixel* row(int y) const { return pixels_.data() + static_cast<size_t>(y) * static_cast<size_t>(w_); }
    const Pixel* data() const { return pixels_.data(); }
    /// Bounds-checked read; 0 outside.
    Pixel at(int x, int y) const;
    void fill(Pixel p);
    void fillRect(const IRect& r, Pixel p);

    /// Where the surface was written since a window last took it: what writes through row() says
    /// so here (the draw list does); a resize and the fills mark themselves.
    void markChanged(const IRect& r);
    /// The box of everything marked since the last call; marks nothing until more is written.
    IRect takeChanged() const;

    /// Writes the surface as an 8-bit RGBA PNG (folders created); `scale` > 1 enlarges it by
    /// pixel repetition. False when the file cannot be written.
    bool writePng(const std::filesystem::path& file, int scale = 1) const;

private:
    int w_ = 0, h_ = 0;
    std::vector<Pixel> pixels_;
    mutable IRect changed_;
};

}  // namespace eng::gfx
