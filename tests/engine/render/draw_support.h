#pragma once
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/render/surface.h"

// Helpers for the drawing tests: pictures are checked by what must be in them, region by region.
namespace draw_test {

// <the test executable's folder>/captures: pictures the tests leave for a person to look at.
std::filesystem::path captureDir();

// World point to surface pixel (y down) for a camera at `cam` with half-height `ortho` on a
// full surface of w x h (no bars).
eng::Vec2 worldToPixel(eng::Vec2 world, eng::Vec2 cam, float ortho, int w, int h);
// The pixel rectangle of a world box.
eng::gfx::IRect worldRect(eng::Vec2 min, eng::Vec2 max, eng::Vec2 cam, float ortho, int w, int h);

// Share of the pixels of r (clipped to the surface) for which pred holds.
double fraction(const eng::gfx::Surface& s, const eng::gfx::IRect& r, const std::function<bool(eng::gfx::Pixel)>& pred);
// Pixels of r that differ from `other` at the same place by more than `tolerance` in any channel.
int differing(const eng::gfx::Surface& a, const eng::gfx::Surface& b, const eng::gfx::IRect& r, int tolerance = 8);
// Mean of (r + g + b) / 3 over r.
double meanBrightness(const eng::gfx::Surface& s, const eng::gfx::IRect& r);

bool waterish(eng::gfx::Pixel p);  // clearly blue
bool lavaish(eng::gfx::Pixel p);   // clearly red-orange (its dark crust included)
bool near(eng::gfx::Pixel p, eng::Color c, int tolerance = 6);

// Decodes a PNG into a surface; false when it cannot be read.
bool loadPng(const std::filesystem::path& file, eng::gfx::Surface& out);

// A child object carrying a camera (tag MainCamera) at `at`.
eng::GameObject* addCamera(eng::Engine& e, eng::Vec2 at, float ortho, eng::Color background = {0.5f, 0.5f, 0.5f, 1});

}  // namespace draw_test
