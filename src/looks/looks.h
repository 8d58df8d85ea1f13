#pragma once
#include <filesystem>
#include <string>

namespace eng::looks {
class Library;
}

// The game's art: renderer styles, UI sprites, liquids and the backdrop, drawn in the colours
// of the palette in content.
//
// ShapeRenderer styles:
//   "wall"    sandstone block: dark rim, lit top edge, brick joints on large faces
//   "ground"  earth with a grass lip along the top
//   "stone"   grey rock with speckles
//   "gold"    a gold nugget/coin with a shine
//   "chest"   a wooden treasure chest with gold bands, filling size
//   "pin"     a steel rod along the longer axis with a grip ring at the handle end
//   "gas"     a soft drifting cloud (puffs churn slowly)
//   "glass"   a pale see-through container face
// Image sprites: "backdrop", "panel", "ribbon", "button", "buttonRound" and the icons "heart",
// "star", "starEmpty", "coin", "lock", "home", "restart", "play", "pause", "close", "plus",
// "sound", "soundOff", "music", "musicOff", "video", "settings", "arrowLeft", "arrowRight",
// "check", "hand", "gift", "skip", "key". White keeps an icon's own colours, any other colour
// paints it. Liquids: "water" (rippled; also any unknown name) and "lava" (crusted, bubbling).
namespace looks {

// Reads <contentDir>/Looks/palette.json (a content folder without one borrows the palette of
// gameContentDir) and fills the engine's shared looks library with the game's art. False, with
// error naming the file and key, when no palette could be read; the art is registered anyway.
bool install(const std::filesystem::path& contentDir, const std::filesystem::path& gameContentDir, std::string& error);

// The parts of install, each in its own file.
void registerWorldLooks(eng::looks::Library& lib);
void registerUiLooks(eng::looks::Library& lib);
void registerLiquidLooks(eng::looks::Library& lib);

}  // namespace looks
