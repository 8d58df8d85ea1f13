/*
 * Loads the palette first, then registers the world, UI and liquid art and sets the theme from the
 * same colours. A failed load does not stop it: the palette then keeps what it held before.
 */
#include "looks/looks.h"

#include <system_error>

#include "engine/render/looks.h"
#include "looks/palette.h"

namespace looks {

bool install(const std::filesystem::path& contentDir, const std::filesystem::path& gameContentDir, std::string& error) {
    const std::filesystem::path rel = std::filesystem::path("Looks") / "palette.json";
    std::error_code ec;
    const std::filesystem::path own = contentDir / rel;
    // The error_code overload does not throw; a failed check counts as no own palette.
    const bool ok = loadPalette(std::filesystem::exists(own, ec) ? own : gameContentDir / rel, error);
    eng::looks::Library& lib = eng::looks::Library::shared();
    registerWorldLooks(lib);
    registerUiLooks(lib);
    registerLiquidLooks(lib);
    const Palette& c = palette();
    eng::looks::Theme theme;
    theme.letterbox = c.letterbox;
    theme.textRim = c.textOutline;
    theme.ink = c.outline;
    lib.setTheme(theme);
    return ok;
}

}  // namespace looks
