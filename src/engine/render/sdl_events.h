#pragma once
#include <SDL.h>

#include <vector>

#include "engine/render/window_events.h"

namespace eng {

// Translates one SDL event into window events (none for events the game does not use).
// windowPoints: the window's size in screen points; drawable: its drawing area in pixels, so mouse
// positions (points) and finger positions (0..1 of the window) both come out in drawing pixels.
// Mouse events that SDL makes up from touches are dropped: the finger events carry the touch.
void translateSdlEvent(const SDL_Event& ev, Vec2 windowPoints, Vec2 drawable, std::vector<WindowEvent>& out);

}  // namespace eng
