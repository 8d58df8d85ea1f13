#pragma once
#include "engine/core/math.h"

// Colour arithmetic shared by the renderer and every look.
namespace eng::colors {

constexpr Color rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

inline Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color withAlpha(Color c, float a) {
    c.a = a;
    return c;
}
inline Color shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color tint(const Color& c, const Color& t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
// Lighter by t towards white.
inline Color lighten(const Color& c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
inline bool isWhite(const Color& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

}  // namespace eng::colors
