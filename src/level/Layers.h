#pragma once

// The physics layers the game's rules test, by number; content/physics.json gives the same
// numbers their names, and a content test holds the two together.
namespace layers {

inline constexpr int kDefault = 0;
inline constexpr int kWater = 4;
inline constexpr int kUI = 5;
inline constexpr int kLava = 8;  // kills characters, turns water to stone, swallows the chest
inline constexpr int kHero = 9;
inline constexpr int kGround = 10;  // a falling stone lands here for good; the hero turns on it
inline constexpr int kPin = 11;     // a stone rests on a pin until it is pulled away
inline constexpr int kPrincess = 12;
inline constexpr int kAllBoxMove = 13;  // crates and other loose boxes
inline constexpr int kWallBorder = 14;
inline constexpr int kEnemy = 15;
inline constexpr int kGas = 16;

// The mask of one layer, for casts.
constexpr unsigned maskOf(int layer) { return 1u << layer; }

}  // namespace layers
