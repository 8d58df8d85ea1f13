/*
 * Holds the one palette the art draws with and replaces it from a JSON file. A table pairs each
 * colour's JSON name with its Palette member, and it drives the grey defaults, the reading and the
 * check for unknown names alike. loadPalette fills a private copy and assigns it to the shared
 * palette only after the whole file has passed, so a bad file changes nothing. Callers of
 * palette() get a reference to that shared object.
 */
#include "looks/palette.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/render/color_ops.h"

namespace looks {

namespace {

// A colour added to Palette needs a row here as well, or it is neither given the grey default nor
// read from the file. Once it has a row, the name becomes required: a palette file without it is
// refused. Row order decides which problem is reported first when a file has several.
const std::pair<const char*, eng::Color Palette::*> kMembers[] = {{"skyTop", &Palette::skyTop},
                                                                  {"skyBottom", &Palette::skyBottom},
                                                                  {"backdropBrick", &Palette::backdropBrick},
                                                                  {"letterbox", &Palette::letterbox},
                                                                  {"wall", &Palette::wall},
                                                                  {"wallDark", &Palette::wallDark},
                                                                  {"wallLight", &Palette::wallLight},
                                                                  {"wallOutline", &Palette::wallOutline},
                                                                  {"earth", &Palette::earth},
                                                                  {"earthDark", &Palette::earthDark},
                                                                  {"grass", &Palette::grass},
                                                                  {"grassDark", &Palette::grassDark},
                                                                  {"steelLight", &Palette::steelLight},
                                                                  {"steel", &Palette::steel},
                                                                  {"steelDark", &Palette::steelDark},
                                                                  {"grip", &Palette::grip},
                                                                  {"gripDark", &Palette::gripDark},
                                                                  {"waterDeep", &Palette::waterDeep},
                                                                  {"water", &Palette::water},
                                                                  {"waterRim", &Palette::waterRim},
                                                                  {"waterEdge", &Palette::waterEdge},
                                                                  {"lava", &Palette::lava},
                                                                  {"lavaHot", &Palette::lavaHot},
                                                                  {"lavaCrust", &Palette::lavaCrust},
                                                                  {"lavaEdge", &Palette::lavaEdge},
                                                                  {"gas", &Palette::gas},
                                                                  {"gasDark", &Palette::gasDark},
                                                                  {"gasLight", &Palette::gasLight},
                                                                  {"steam", &Palette::steam},
                                                                  {"steamShade", &Palette::steamShade},
                                                                  {"stone", &Palette::stone},
                                                                  {"stoneDark", &Palette::stoneDark},
                                                                  {"stoneLight", &Palette::stoneLight},
                                                                  {"gold", &Palette::gold},
                                                                  {"goldLight", &Palette::goldLight},
                                                                  {"goldDark", &Palette::goldDark},
                                                                  {"wood", &Palette::wood},
                                                                  {"woodDark", &Palette::woodDark},
                                                                  {"outline", &Palette::outline},
                                                                  {"skin", &Palette::skin},
                                                                  {"panel", &Palette::panel},
                                                                  {"panelShade", &Palette::panelShade},
                                                                  {"panelFrame", &Palette::panelFrame},
                                                                  {"ribbon", &Palette::ribbon},
                                                                  {"shadow", &Palette::shadow},
                                                                  {"button", &Palette::button},
                                                                  {"buttonDark", &Palette::buttonDark},
                                                                  {"textDark", &Palette::textDark},
                                                                  {"textOutline", &Palette::textOutline},
                                                                  {"sliderBack", &Palette::sliderBack},
                                                                  {"heart", &Palette::heart},
                                                                  {"star", &Palette::star},
                                                                  {"dim", &Palette::dim}};

// An even, opaque mid-grey for each listed colour, so that drawing has defined values when no
// palette file could be loaded.
Palette grey() {
    Palette p;
    for (auto& [name, member] : kMembers) p.*member = {0.5f, 0.5f, 0.5f, 1};
    return p;
}

Palette& current() {
    // Built on the first call and kept for the rest of the run. Loading assigns into this same
    // object, so a reference taken earlier shows the new colours, while colours already copied out
    // of it, such as those in a registered liquid look, stay as they were.
    static Palette p = grey();
    return p;
}

}  // namespace

const Palette& palette() { return current(); }

// Returns false at the first problem, with error naming the file and, where one is involved, the
// key. On success error is left untouched, so callers should go by the return value.
bool loadPalette(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = file.string() + ": cannot be read";
        return false;
    }
    // With exceptions turned off, malformed text comes back as a discarded value instead of
    // throwing. The object check also turns away valid JSON of another kind, such as a list,
    // before the lookups by name below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = file.string() + ": not a JSON object";
        return false;
    }
    // Work goes on in a copy, because a fault in a later colour must not leave the shared palette
    // half old and half new.
    Palette p = current();
    for (const auto& [name, member] : kMembers) {
        auto it = j.find(name);
        if (it == j.end()) {
            error = file.string() + ": " + name + ": missing";
            return false;
        }
        const nlohmann::json& v = *it;
        // The size and the element types are checked before any number is read, so the conversions
        // below never meet a string or a missing channel.
        const bool shape = v.is_array() && (v.size() == 3 || v.size() == 4) &&
                           std::all_of(v.begin(), v.end(), [](const nlohmann::json& x) { return x.is_number(); });
        if (!shape) {
            error = file.string() + ": " + name + ": expected [r, g, b] or [r, g, b, a]";
            return false;
        }
        int c[3];
        for (int i = 0; i < 3; ++i) {
            const double d = v[static_cast<size_t>(i)].get<double>();
            // The range test comes first, so the cast to int only sees values that fit. The cast
            // then exposes fractions: 12.5 becomes 12 and differs, so it is refused, while 12.0
            // passes. Writing the range as a negated test would also refuse a value that is not a
            // number.
            if (!(d >= 0 && d <= 255) || d != static_cast<double>(static_cast<int>(d))) {
                error = file.string() + ": " + name + ": channels are whole numbers 0..255";
                return false;
            }
            c[i] = static_cast<int>(d);
        }
        // Three channels mean fully opaque. Alpha runs from 0 to 1, unlike the colour channels:
        // [255, 128, 0, 0.5] is half transparent, and a fourth value of 128 is refused.
        float a = 1;
        if (v.size() == 4) {
            const double d = v[3].get<double>();
            if (!(d >= 0 && d <= 1)) {
                error = file.string() + ": " + name + ": alpha is 0..1";
                return false;
            }
            a = static_cast<float>(d);
        }
        p.*member = eng::colors::rgb(c[0], c[1], c[2], a);
    }
    // The loop above finds names the file lacks; this one finds names the table lacks. An extra
    // entry "lavaHott" beside a proper "lavaHot" is reported here, whereas one written in its
    // place is already reported above as "lavaHot" missing.
    for (auto it = j.begin(); it != j.end(); ++it)
        if (std::none_of(std::begin(kMembers), std::end(kMembers),
                         [&](const auto& m) { return it.key() == m.first; })) {
            error = file.string() + ": " + it.key() + ": not a palette colour";
            return false;
        }
    // The only write to the shared palette, reached once both loops have passed.
    current() = p;
    return true;
}

}  // namespace looks
