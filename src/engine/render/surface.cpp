/*
 * Converts colours, combines rectangles, and fills, tracks and exports a CPU-side pixel image.
 * Resizing and filling pass their area to markChanged, which grows a single pending box;
 * takeChanged returns that box and empties it, so each change is handed out once. PNG export reads
 * the pixels without touching the box.
 */
#include "engine/render/surface.h"

#include <algorithm>
#include <system_error>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

namespace eng::gfx {

namespace {
// Adding 0.5 before the truncating cast rounds to nearest: 0.5 becomes 127.5, then 128.
std::uint8_t channel(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<std::uint8_t>(v * 255.0f + 0.5f);
}
}  // namespace

Pixel toPixel(const Color& c) { return packPixel(channel(c.r), channel(c.g), channel(c.b), channel(c.a)); }

Color toColor(Pixel p) { return {pixelR(p) / 255.0f, pixelG(p) / 255.0f, pixelB(p) / 255.0f, pixelA(p) / 255.0f}; }

IRect IRect::intersect(const IRect& o) const {
    int x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    int x1 = std::min(right(), o.right()), y1 = std::min(bottom(), o.bottom());
    // Edges are half-open, so spans 0..10 and 10..20 meet at x0 = x1 = 10 and give an empty box,
    // never a negative size.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect IRect::unite(const IRect& o) const {
    // Empty boxes are skipped because their corner would still stretch the result: {0,0,0,0} with
    // {50,50,10,10} would otherwise become 60 by 60.
    if (o.empty()) return *this;
    if (empty()) return o;
    const int x0 = std::min(x, o.x), y0 = std::min(y, o.y);
    return {x0, y0, std::max(right(), o.right()) - x0, std::max(bottom(), o.bottom()) - y0};
}

void Surface::resize(int width, int height) {
    w_ = std::max(0, width);
    h_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(w_) * static_cast<size_t>(h_), packPixel(0, 0, 0));
    markChanged(rect());
}

// Clipping first means a box wholly outside the surface adds nothing.
void Surface::markChanged(const IRect& r) { changed_ = changed_.unite(r.intersect(rect())); }

IRect Surface::takeChanged() const {
    const IRect r = changed_;
    changed_ = {};
    return r;
}

Pixel Surface::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return row(y)[x];
}

void Surface::fill(Pixel p) {
    std::fill(pixels_.begin(), pixels_.end(), p);
    markChanged(rect());
}

void Surface::fillRect(const IRect& r, Pixel p) {
    // The clipped box keeps the row pointers below inside the buffer.
    IRect c = r.intersect(rect());
    for (int y = c.y; y < c.bottom(); ++y) std::fill(row(y) + c.x, row(y) + c.right(), p);
    markChanged(c);
}

bool Surface::writePng(const std::filesystem::path& file, int scale) const {
    if (w_ <= 0 || h_ <= 0) return false;
    scale = std::clamp(scale, 1, 8);
    std::error_code ec;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    // Written to a temporary name first, so a reader never sees half a picture.
    std::filesystem::path tmp = file;
    tmp += ".tmp";
    int ok = 0;
    if (scale == 1) {
        ok = stbi_write_png(tmp.string().c_str(), w_, h_, 4, pixels_.data(), w_ * 4);
    } else {
        const int W = w_ * scale, H = h_ * scale;
        std::vector<Pixel> big(static_cast<size_t>(W) * static_cast<size_t>(H));
        for (int y = 0; y < H; ++y) {
            const Pixel* src = row(y / scale);
            Pixel* dst = big.data() + static_cast<size_t>(y) * static_cast<size_t>(W);
            // Integer division repeats pixels: at scale 3, x of 3, 4 and 5 all read src[1].
            for (int x = 0; x < W; ++x) dst[x] = src[x / scale];
        }
        ok = stbi_write_png(tmp.string().c_str(), W, H, 4, big.data(), W * 4);
    }
    if (!ok) {
        std::filesystem::remove(tmp, ec);
        return false;
    }
    // A successful rename clears ec, so an earlier folder error does not decide the result.
    std::filesystem::rename(tmp, file, ec);
    return !ec;
}

}  // namespace eng::gfx
