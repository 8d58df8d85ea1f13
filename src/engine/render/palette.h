#pragma once
#include "engine/core/math.h"

// The game's one palette: every look the renderer draws takes its colours from here, so walls,
// liquids, characters and panels belong together.
namespace eng::palette {

constexpr Color rgb(int r, int g, int b, float a = 1) { return {r / 255.0f, g / 255.0f, b / 255.0f, a}; }

// Scene backdrop (top to bottom) and the bars beside a letterboxed view.
constexpr Color kSkyTop = rgb(72, 96, 140);
constexpr Color kSkyBottom = rgb(40, 54, 86);
constexpr Color kBackdropBrick = rgb(255, 255, 255, 0.045f);
constexpr Color kLetterbox = rgb(14, 16, 24);

// Walls and containers: warm sandstone with a dark rim and a lit top.
constexpr Color kWall = rgb(214, 168, 104);
constexpr Color kWallDark = rgb(168, 122, 70);
constexpr Color kWallLight = rgb(240, 206, 150);
constexpr Color kWallOutline = rgb(92, 58, 32);

// Ground: earth under a grass lip.
constexpr Color kEarth = rgb(150, 100, 62);
constexpr Color kEarthDark = rgb(112, 72, 42);
constexpr Color kGrass = rgb(112, 196, 76);
constexpr Color kGrassDark = rgb(70, 150, 54);

// Pins: a steel rod with a golden grip ring.
constexpr Color kSteelLight = rgb(236, 240, 246);
constexpr Color kSteel = rgb(176, 186, 200);
constexpr Color kSteelDark = rgb(98, 108, 124);
constexpr Color kGrip = rgb(255, 196, 60);
constexpr Color kGripDark = rgb(186, 120, 24);

// Water: clear blue, a pale rim and moving ripple light.
constexpr Color kWaterDeep = rgb(34, 112, 220);
constexpr Color kWater = rgb(64, 160, 255);
constexpr Color kWaterRim = rgb(196, 236, 255);
constexpr Color kWaterEdge = rgb(22, 78, 170);

// Lava: glowing orange under a drifting dark crust.
constexpr Color kLava = rgb(255, 110, 28);
constexpr Color kLavaHot = rgb(255, 214, 80);
constexpr Color kLavaCrust = rgb(110, 30, 14);
constexpr Color kLavaEdge = rgb(80, 18, 8);

// Poison gas: pale green puffs with darker swirls.
constexpr Color kGas = rgb(150, 206, 84, 0.72f);
constexpr Color kGasDark = rgb(84, 140, 52, 0.7f);
constexpr Color kGasLight = rgb(220, 250, 170, 0.55f);

// Stones, gold, chest.
constexpr Color kStone = rgb(150, 150, 162);
constexpr Color kStoneDark = rgb(96, 96, 110);
constexpr Color kStoneLight = rgb(196, 198, 210);
constexpr Color kGold = rgb(255, 208, 52);
constexpr Color kGoldLight = rgb(255, 244, 170);
constexpr Color kGoldDark = rgb(190, 128, 20);
constexpr Color kWood = rgb(170, 96, 48);
constexpr Color kWoodDark = rgb(110, 58, 28);

// Characters.
constexpr Color kOutline = rgb(48, 32, 28);
constexpr Color kSkin = rgb(255, 212, 170);

// UI: cream panels with a brown frame, an orange ribbon, coloured buttons.
constexpr Color kPanel = rgb(255, 244, 222);
constexpr Color kPanelShade = rgb(240, 222, 190);
constexpr Color kPanelFrame = rgb(140, 88, 44);
constexpr Color kRibbon = rgb(255, 140, 66);
constexpr Color kShadow = rgb(0, 0, 0, 0.28f);
constexpr Color kButton = rgb(88, 196, 88);
constexpr Color kButtonDark = rgb(46, 130, 52);
constexpr Color kTextDark = rgb(86, 52, 28);
constexpr Color kTextOutline = rgb(28, 24, 44, 0.85f);
constexpr Color kSliderBack = rgb(90, 60, 40);
constexpr Color kHeart = rgb(240, 64, 88);
constexpr Color kStar = rgb(255, 206, 40);
constexpr Color kDim = rgb(0, 0, 0, 0.55f);

inline Color mix(const Color& a, const Color& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color withAlpha(Color c, float a) { c.a = a; return c; }
inline Color shade(const Color& c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
inline Color tint(const Color& c, const Color& t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }
// Lighter by t towards white.
inline Color lighten(const Color& c, float t) { return mix(c, {1, 1, 1, c.a}, t); }
inline bool isWhite(const Color& c) { return c.r >= 0.999f && c.g >= 0.999f && c.b >= 0.999f; }

}  // namespace eng::palette
