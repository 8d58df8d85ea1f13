/*
 * Polls the keyboard on each update and, on a Space press, saves the screen under a name built
 * from the engine's clock.
 */
#include "frontend/screenshot.h"

#include <sstream>

#include "engine/core/capture.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"

std::string screenshot::fileName(double secondsSinceStart) {
    // Default stream precision keeps six significant digits: 12.3456789 gives "shot_12.3457.png".
    std::ostringstream os;
    os << "shot_" << secondsSinceStart << ".png";
    return os.str();
}

bool screenshot::capture() {
    auto file = engine().dataDir() / fileName(engine().time().time);
    bool ok = eng::capture::saveScreen(file, 2);
    if (ok) eng::log::info("screenshot: saved " + file.string());
    return ok;
}

void screenshot::onUpdate() {
    auto* input = engine().module<eng::Input>();
    if (input && input->keyPressed("Space")) {
        TakeAShot = false;
        capture();
    }
}
