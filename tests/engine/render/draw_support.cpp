/*
 * Sets up cameras for drawing tests, turns world places into surface pixels and measures what a
 * region of a picture shows. Rectangles from worldRect can go straight to the measuring functions,
 * which clip them to the surface before reading any pixel. The colour checks look at one pixel
 * each and serve as predicates for fraction. The body of stb_image is compiled here too, so a
 * second source doing the same in one program would clash at link time.
 */
#include "draw_support.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/render/camera.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace draw_test {
using eng::gfx::Pixel;

// Errors go into ec instead of being thrown. If the link to the executable cannot be read, the
// temp folder is used, and the path is returned whether or not the folder could be made.
std::filesystem::path captureDir() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    auto dir = (ec ? std::filesystem::temp_directory_path() : exe.parent_path()) / "captures";
    std::filesystem::create_directories(dir, ec);
    return dir;
}

eng::Vec2 worldToPixel(eng::Vec2 world, eng::Vec2 cam, float ortho, int w, int h) {
    // The height alone sets the scale: h = 1280 and ortho = 8 give 80 pixels per unit, so with w =
    // 720 and the camera at 0, world (1, 2) lands on pixel (440, 480).
    const float ppu = static_cast<float>(h) / (ortho * 2);
    return {static_cast<float>(w) * 0.5f + (world.x - cam.x) * ppu,
            static_cast<float>(h) * 0.5f - (world.y - cam.y) * ppu};
}

eng::gfx::IRect worldRect(eng::Vec2 mn, eng::Vec2 mx, eng::Vec2 cam, float ortho, int w, int h) {
    // World y goes up and pixel y down, so the top left corner takes the smallest x with the
    // largest y.
    eng::Vec2 a = worldToPixel({mn.x, mx.y}, cam, ortho, w, h), b = worldToPixel({mx.x, mn.y}, cam, ortho, w, h);
    return {static_cast<int>(std::lround(a.x)), static_cast<int>(std::lround(a.y)),
            static_cast<int>(std::lround(b.x - a.x)), static_cast<int>(std::lround(b.y - a.y))};
}

double fraction(const eng::gfx::Surface& s, const eng::gfx::IRect& rIn, const std::function<bool(Pixel)>& pred) {
    eng::gfx::IRect r = rIn.intersect(s.rect());
    // An empty region returns 0, which also keeps the division below from dividing by zero.
    if (r.empty()) return 0;
    long n = 0, hit = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            ++n;
            if (pred(s.at(x, y))) ++hit;
        }
    return static_cast<double>(hit) / static_cast<double>(n);
}

int differing(const eng::gfx::Surface& a, const eng::gfx::Surface& b, const eng::gfx::IRect& rIn, int tol) {
    eng::gfx::IRect r = rIn.intersect(a.rect()).intersect(b.rect());
    int n = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            Pixel p = a.at(x, y), q = b.at(x, y);
            // A difference of exactly tol still counts as equal, a pixel counts once however many
            // channels differ, and alpha is not compared.
            if (std::abs(eng::gfx::pixelR(p) - eng::gfx::pixelR(q)) > tol ||
                std::abs(eng::gfx::pixelG(p) - eng::gfx::pixelG(q)) > tol ||
                std::abs(eng::gfx::pixelB(p) - eng::gfx::pixelB(q)) > tol)
                ++n;
        }
    return n;
}

double meanBrightness(const eng::gfx::Surface& s, const eng::gfx::IRect& rIn) {
    eng::gfx::IRect r = rIn.intersect(s.rect());
    if (r.empty()) return 0;
    double sum = 0;
    for (int y = r.y; y < r.bottom(); ++y)
        for (int x = r.x; x < r.right(); ++x) {
            Pixel p = s.at(x, y);
            sum += (eng::gfx::pixelR(p) + eng::gfx::pixelG(p) + eng::gfx::pixelB(p)) / 3.0;
        }
    return sum / (static_cast<double>(r.w) * r.h);
}

bool waterish(Pixel p) {
    int r = eng::gfx::pixelR(p), g = eng::gfx::pixelG(p), b = eng::gfx::pixelB(p);
    // Blue must lead red by more than 40: (20, 90, 180) passes, (100, 100, 140) does not.
    return b > r + 40 && b >= g;
}

bool lavaish(Pixel p) {
    int r = eng::gfx::pixelR(p), g = eng::gfx::pixelG(p), b = eng::gfx::pixelB(p);
    // The lead over blue counts, not brightness, so a dark (70, 25, 15) passes.
    return r > b + 50 && r >= g;
}

bool near(Pixel p, eng::Color c, int tol) {
    Pixel q = eng::gfx::toPixel(c);
    return std::abs(eng::gfx::pixelR(p) - eng::gfx::pixelR(q)) <= tol &&
           std::abs(eng::gfx::pixelG(p) - eng::gfx::pixelG(q)) <= tol &&
           std::abs(eng::gfx::pixelB(p) - eng::gfx::pixelB(q)) <= tol;
}

bool loadPng(const std::filesystem::path& file, eng::gfx::Surface& out) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds; n receives the file's own
    // count and is not used.
    unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &n, 4);
    if (!data) return false;
    out.resize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Decoded rows follow each other without gaps, and the cast makes the index arithmetic
            // run in size_t rather than int.
            const unsigned char* px = data + (static_cast<size_t>(y) * w + x) * 4;
            out.row(y)[x] = eng::gfx::packPixel(px[0], px[1], px[2], px[3]);
        }
    stbi_image_free(data);
    return true;
}

eng::GameObject* addCamera(eng::Engine& e, eng::Vec2 at, float ortho, eng::Color background) {
    eng::GameObject* o = e.createObject("Main Camera");
    o->tag = "MainCamera";
    o->transform().setPosition({at.x, at.y, -10});
    auto* c = o->addComponent<eng::Camera>();
    c->orthographicSize = ortho;
    c->background = background;
    return o;
}

}  // namespace draw_test
