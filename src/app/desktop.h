#pragma once
#include "app/options.h"

namespace app {

// A display to open a window on: DISPLAY or WAYLAND_DISPLAY set.
bool displayAvailable();

// The game in a window: 540 x 960 by default, resizable, the view letterboxed to 9:16; mouse and
// touch drive the pointer; paced to the target frame rate (--fps, else the game's setting capped at
// the display's refresh rate); sound
// through the sound device when there is one. Honours --frames / --seconds / --input / --capture
// like the headless run. Falls back to the headless run when no window opens.
int runDesktop(const Options& opt);

}  // namespace app
