#pragma once

// The tags the game's rules test, as content writes them ("tag" of an object or a template).
// Code names them only through these, so a misspelt tag fails to compile.
namespace tags {

// Pins, by the way they are pulled.
inline constexpr const char* kKeyTop = "KeyTop";
inline constexpr const char* kKeyBottom = "KeyBottom";
inline constexpr const char* kKeyLeft = "KeyLeft";
inline constexpr const char* kKeyRight = "KeyRight";

// Characters and what touches them.
inline constexpr const char* kHero = "Hero";
inline constexpr const char* kPrincess = "Princess";
inline constexpr const char* kBoxEneAtk = "BoxEneAtk";  // an enemy's attack box
inline constexpr const char* kGas = "Gas";

// Stones: harmless at rest, deadly while falling.
inline constexpr const char* kStone = "Stone";
inline constexpr const char* kStoneDrop = "StoneDrop";
inline constexpr const char* kUntagged = "Untagged";

// Map pieces.
inline constexpr const char* kWallBorder = "WallBorder";
inline constexpr const char* kCord = "Cord";
inline constexpr const char* kMainCamera = "MainCamera";

// Pooled things asked for by tag.
inline constexpr const char* kParticleStone = "ParticleStone";

}  // namespace tags
