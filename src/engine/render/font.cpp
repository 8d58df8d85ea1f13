/*
 * Turns UTF-8 text into placed glyph bitmaps through stb_truetype and blends them onto a surface.
 * A successful load comes first; without one, measuring gives 0 and a layout comes out empty.
 * Layout decodes the text, walks a pen along the line and takes its bitmaps from a cache filled on
 * demand, while drawing a finished run only reads those bitmaps. Runs hold pointers into that
 * cache, so loading again into the same font makes its older runs unusable.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include "engine/core/log.h"
#include "engine/render/raster.h"

#define STB_TRUETYPE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wshadow"
#include <stb/stb_truetype.h>
#pragma GCC diagnostic pop

namespace eng::gfx {

struct Font::Info {
    stbtt_fontinfo font;
    int ascent = 0, descent = 0, lineGap = 0;
};

// Both are defined here, where Info is complete, because unique_ptr needs the full type to delete
// it.
Font::Font() = default;
Font::~Font() = default;

bool Font::load(const std::filesystem::path& file) {
    static std::atomic<long long> loads{0};
    // The id changes before anything can fail, because the glyphs of the previous load are dropped
    // below even when this one does not succeed.
    loadId_ = ++loads;
    info_.reset();
    cache_.clear();
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // stb_truetype keeps a pointer into these bytes instead of copying them, so data_ must stay
    // untouched as long as info_ is in use.
    data_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (data_.size() < 12) return false;
    auto info = std::make_unique<Info>();
    int offset = stbtt_GetFontOffsetForIndex(data_.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&info->font, data_.data(), offset)) return false;
    stbtt_GetFontVMetrics(&info->font, &info->ascent, &info->descent, &info->lineGap);
    // The pixel scale is a division by ascent minus descent, so a font whose height is zero or
    // negative is refused.
    if (info->ascent - info->descent <= 0) return false;
    info_ = std::move(info);
    return true;
}

Font& Font::ui(const std::filesystem::path& contentDir) {
    static Font font;
    static bool tried = false;
    if (!tried) {
        // Marked before trying, so a failure is not retried on later calls; contentDir therefore
        // matters only on the first call.
        tried = true;
        std::vector<std::filesystem::path> candidates;
        if (!contentDir.empty()) candidates.push_back(contentDir / "fonts" / "ui.ttf");
        candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        candidates.push_back("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
        for (const auto& c : candidates)
            if (font.load(c)) break;
        if (!font.loaded()) log::error("render: no UI font found (install fonts-dejavu-core); text is not drawn");
    }
    return font;
}

// The lead byte tells how many continuation bytes follow, and each of those adds six bits. E2 82
// AC: the lead leaves 0x02 and asks for two more, then 0x02 becomes 0x82 and then 0x20AC, the euro
// sign. Malformed input yields U+FFFD instead of failing.
std::vector<std::uint32_t> Font::decodeUtf8(std::string_view s) {
    std::vector<std::uint32_t> out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::uint32_t cp;
        int extra;
        if (c < 0x80) {
            cp = c;
            extra = 0;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        if (i + static_cast<size_t>(extra) >= s.size()) {  // cut off in the middle of a character
            out.push_back(0xFFFD);
            break;
        }
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
            if ((cc >> 6) != 0x2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Steps over the lead byte alone, so the byte that broke the sequence is decoded in
            // its own right: C3 41 gives U+FFFD and then 'A'.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

float Font::scaleFor(float px) const { return info_ ? stbtt_ScaleForPixelHeight(&info_->font, px) : 0.0f; }

float Font::ascent(float px) const { return info_ ? static_cast<float>(info_->ascent) * scaleFor(px) : 0.0f; }
float Font::descent(float px) const { return info_ ? static_cast<float>(-info_->descent) * scaleFor(px) : 0.0f; }

// Adds up advances and the kerning between neighbours, without rasterizing anything. It uses the
// exact px, while layout rounds px to a whole number, so the two widths can differ slightly.
float Font::measure(std::string_view text, float px) const {
    if (!info_ || px <= 0) return 0;
    const float sc = scaleFor(px);
    auto cps = decodeUtf8(text);
    float w = 0;
    for (size_t i = 0; i < cps.size(); ++i) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(cps[i]), &adv, &lsb);
        w += static_cast<float>(adv) * sc;
        if (i + 1 < cps.size())
            w += static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(cps[i]),
                                                                  static_cast<int>(cps[i + 1]))) *
                 sc;
    }
    return w;
}

const Font::Glyph& Font::glyph(std::uint32_t cp, int px, int outline) const {
    // Code point, size and outline share one key: 'A' (0x41) at 32 px with outline 2 gives
    // 0x41002002. Layout keeps px at 1000 or less, well inside its 16 bits.
    const std::uint64_t key = (static_cast<std::uint64_t>(cp) << 24) | (static_cast<std::uint64_t>(px & 0xFFFF) << 8) |
                              static_cast<std::uint64_t>(outline & 0xFF);
    auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    // A character without a bitmap stays an empty glyph and is cached like the others, so it is
    // not rasterized again; layout leaves it out of the run.
    Glyph g;
    const float sc = scaleFor(static_cast<float>(px));
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* bmp = stbtt_GetCodepointBitmap(&info_->font, sc, sc, static_cast<int>(cp), &w, &h, &xo, &yo);
    if (bmp && w > 0 && h > 0) {
        if (outline <= 0) {
            g.w = w;
            g.h = h;
            g.xoff = xo;
            g.yoff = yo;
            g.alpha.assign(bmp, bmp + w * h);
        } else {
            // Outline: the glyph's coverage spread by a disc of `outline` pixels.
            const int r = outline;
            g.w = w + 2 * r;
            g.h = h + 2 * r;
            g.xoff = xo - r;
            g.yoff = yo - r;
            g.alpha.assign(static_cast<size_t>(g.w * g.h), 0);
            for (int y = 0; y < g.h; ++y)
                for (int x = 0; x < g.w; ++x) {
                    int best = 0;
                    for (int dy = -r; dy <= r && best < 255; ++dy) {
                        int sy = y - r + dy;
                        if (sy < 0 || sy >= h) continue;
                        for (int dx = -r; dx <= r; ++dx) {
                            // The extra r rounds the disc out: for r = 2 the limit is 6, so the
                            // offset (1, 2) with 5 counts and (2, 2) with 8 does not.
                            if (dx * dx + dy * dy > r * r + r) continue;
                            int sx = x - r + dx;
                            if (sx < 0 || sx >= w) continue;
                            best = std::max(best, static_cast<int>(bmp[sy * w + sx]));
                        }
                    }
                    g.alpha[static_cast<size_t>(y * g.w + x)] = static_cast<std::uint8_t>(best);
                }
        }
    }
    if (bmp) stbtt_FreeBitmap(bmp, nullptr);
    // References into an unordered_map survive later insertions, which lets a Run keep pointers to
    // glyphs while more are added.
    return cache_.emplace(key, std::move(g)).first->second;
}

void Font::layout(std::string_view text, float x, float baseline, float px, float outlinePx, Run& out) const {
    out.glyphs.clear();
    out.top = out.bottom = out.left = out.right = 0;
    // The run has been emptied by now, so an early return leaves nothing to draw.
    if (!info_ || px < 1 || px > 1000) return;
    const int ipx = static_cast<int>(std::lround(px));
    const float sc = scaleFor(static_cast<float>(ipx));
    const auto cps = decodeUtf8(text);
    const int outline = static_cast<int>(std::lround(outlinePx));
    const int by = static_cast<int>(std::lround(baseline));
    int top = INT_MAX, bottom = INT_MIN, left = INT_MAX, right = INT_MIN;
    // Two passes so one glyph's outline never covers its neighbour's fill.
    for (int pass = outline > 0 ? 0 : 1; pass < 2; ++pass) {
        // The pen keeps its fraction and is rounded only when a glyph is placed, so rounding
        // errors do not pile up along the line.
        float pen = x;
        for (size_t i = 0; i < cps.size(); ++i) {
            const std::uint32_t cp = cps[i];
            int adv = 0, lsb = 0;
            stbtt_GetCodepointHMetrics(&info_->font, static_cast<int>(cp), &adv, &lsb);
            if (cp != ' ') {
                const Glyph& g = glyph(cp, ipx, pass == 0 ? outline : 0);
                if (g.w > 0 && g.h > 0) {
                    const int gx = static_cast<int>(std::lround(pen)) + g.xoff, gy = by + g.yoff;
                    out.glyphs.push_back({&g, gx, gy, pass == 0});
                    top = std::min(top, gy);
                    bottom = std::max(bottom, gy + g.h);
                    left = std::min(left, gx);
                    right = std::max(right, gx + g.w);
                }
            }
            pen += static_cast<float>(adv) * sc;
            if (i + 1 < cps.size())
                pen += static_cast<float>(stbtt_GetCodepointKernAdvance(&info_->font, static_cast<int>(cp),
                                                                        static_cast<int>(cps[i + 1]))) *
                       sc;
        }
    }
    // Text that placed no glyph keeps the zero bounds instead of the INT_MAX and INT_MIN starting
    // values.
    if (!out.glyphs.empty()) {
        out.top = top;
        out.bottom = bottom;
        out.left = left;
        out.right = right;
    }
}

void Font::draw(Surface& s, const IRect& clipIn, std::string_view text, float x, float baseline, float px,
                const Color& color, float outlinePx, const Color& outlineColor) const {
    Run run;
    layout(text, x, baseline, px, outlinePx, run);
    draw(s, clipIn, run, color, outlineColor);
}

void Font::draw(Surface& s, const IRect& clipIn, const Run& run, const Color& color, const Color& outlineColor) const {
    const IRect clip = clipIn.intersect(s.rect());
    if (clip.empty() || run.bottom <= clip.y || run.top >= clip.bottom()) return;
    // Splits a colour into an opaque pixel and an alpha from 0 to 256, so that alpha is applied
    // once, together with the coverage; 0.5 becomes 128.
    auto source = [](const Color& c) {
        Color opaque = c;
        opaque.a = 1;
        return std::pair{toPixel(opaque), static_cast<unsigned>(std::clamp(c.a, 0.0f, 1.0f) * 256.0f + 0.5f)};
    };
    const auto [fillPx, fillA] = source(color);
    const auto [linePx, lineA] = source(outlineColor);
    for (const Run::Placed& p : run.glyphs) {
        const Glyph& g = *p.glyph;
        const Pixel src = p.outline ? linePx : fillPx;
        const unsigned ca = p.outline ? lineA : fillA;
        const int y0 = std::max(p.y, clip.y), y1 = std::min(p.y + g.h, clip.bottom());
        const int x0 = std::max(p.x, clip.x), x1 = std::min(p.x + g.w, clip.right());
        for (int sy = y0; sy < y1; ++sy) {
            Pixel* row = s.row(sy);
            const std::uint8_t* a = g.alpha.data() + static_cast<size_t>((sy - p.y) * g.w);
            for (int sx = x0; sx < x1; ++sx) {
                const unsigned cov = a[sx - p.x];
                if (cov == 0) continue;
                // Full coverage at full colour gives 255 * 256 >> 8 = 255, which the next line
                // lifts to 256, full weight; at a colour alpha of 128 it gives 127, which stays.
                unsigned al = (cov * ca) >> 8;
                al += al >> 7;  // 255 -> 256
                row[sx] = Rasterizer::blend(row[sx], src, std::min(al, 256u));
            }
        }
    }
}

}  // namespace eng::gfx
