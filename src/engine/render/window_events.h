#pragma once
#include <string>

#include "engine/core/math.h"

namespace eng {

class Engine;
class DrawSystem;

// What the window tells the game, free of the windowing library's types.
struct WindowEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,  // pos in window pixels (y down); pointerId: -1 mouse, else the finger
        KeyDown,
        KeyUp,  // key: the key's name ("Space", "Escape")
        Hidden,
        Shown,  // minimised or hidden / back on screen
        FocusLost,
        FocusGained,  // keyboard focus
        Resized,      // width, height: the drawable size in pixels
        Quit,         // the window was closed
    };
    Kind kind = Kind::PointerMove;
    Vec2 pos;
    long long pointerId = -1;
    std::string key;
    int width = 0, height = 0;
};

// Turns window events into the engine's input and application notices: the first mouse button or
// the first finger down is the primary pointer (further fingers are ignored until it lifts); hiding
// is a pause and showing again its end; focus changes are focus notices; closing is a quit notice
// and a quit request. Repeated hide or focus events are told once.
class WindowEventRouter {
public:
    WindowEventRouter(Engine& engine, DrawSystem& draw) : engine_(engine), draw_(draw) {}

    void apply(const WindowEvent& e);

    bool paused() const { return paused_; }
    bool focused() const { return focused_; }
    bool quit() const { return quit_; }

private:
    Engine& engine_;
    DrawSystem& draw_;
    bool pointerDown_ = false;
    long long pointerId_ = -1;
    bool paused_ = false;
    bool focused_ = true;
    bool quit_ = false;
};

}  // namespace eng
