#pragma once
#include <filesystem>
#include <string>

#include "engine/core/math.h"

namespace looks {

// The game's one palette, read from content (Looks/palette.json), so walls, liquids,
// characters and panels belong together and can be recoloured without a build.
struct Palette {
    // Scene backdrop (top to bottom) and the bars beside a letterboxed view.
    eng::Color skyTop;
    eng::Color skyBottom;
    eng::Color backdropBrick;
    eng::Color letterbox;

    // Walls and containers: warm sandstone with a dark rim and a lit top.
    eng::Color wall;
    eng::Color wallDark;
    eng::Color wallLight;
    eng::Color wallOutline;

    // Ground: earth under a grass lip.
    eng::Color earth;
    eng::Color earthDark;
    eng::Color grass;
    eng::Color grassDark;

    // Pins: a steel rod with a golden grip ring.
    eng::Color steelLight;
    eng::Color steel;
    eng::Color steelDark;
    eng::Color grip;
    eng::Color gripDark;

    // Water: clear blue, a pale rim and moving ripple light.
    eng::Color waterDeep;
    eng::Color water;
    eng::Color waterRim;
    eng::Color waterEdge;

    // Lava: glowing orange under a drifting dark crust.
    eng::Color lava;
    eng::Color lavaHot;
    eng::Color lavaCrust;
    eng::Color lavaEdge;

    // Poison gas: pale green puffs with darker swirls.
    eng::Color gas;
    eng::Color gasDark;
    eng::Color gasLight;

    // Steam where water meets lava: white, shaded toward a cool grey underneath.
    eng::Color steam;
    eng::Color steamShade;

    // Stones, gold, chest.
    eng::Color stone;
    eng::Color stoneDark;
    eng::Color stoneLight;
    eng::Color gold;
    eng::Color goldLight;
    eng::Color goldDark;
    eng::Color wood;
    eng::Color woodDark;

    // Characters.
    eng::Color outline;
    eng::Color skin;

    // UI: cream panels with a brown frame, an orange ribbon, coloured buttons.
    eng::Color panel;
    eng::Color panelShade;
    eng::Color panelFrame;
    eng::Color ribbon;
    eng::Color shadow;
    eng::Color button;
    eng::Color buttonDark;
    eng::Color textDark;
    eng::Color textOutline;
    eng::Color sliderBack;
    eng::Color heart;
    eng::Color star;
    eng::Color dim;
};

// The palette in use. Until one is loaded every colour is a plain grey.
const Palette& palette();

// Reads a palette file: an object whose keys are the member names above, each an array
// [r, g, b] or [r, g, b, a] with r, g, b in 0..255 and a in 0..1. Every member must be given.
// On failure nothing changes and error names the file and the key.
bool loadPalette(const std::filesystem::path& file, std::string& error);

}  // namespace looks
