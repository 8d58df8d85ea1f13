/*
 * Routes each window event to the input module, the engine's notices or the draw system's size.
 * The router's flags remember what was last told, so they filter repeats and tie a whole drag to
 * the pointer that began it. Pointer positions pass through windowToScreen before input sees them.
 */
#include "engine/render/window_events.h"

#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/render/draw_system.h"

namespace eng {

void WindowEventRouter::apply(const WindowEvent& e) {
    Input* in = engine_.module<Input>();
    using K = WindowEvent::Kind;
    switch (e.kind) {
        case K::PointerDown: {
            // Without an input module the press is not recorded, so no later release is expected
            // for it.
            if (pointerDown_ || !in) return;
            pointerDown_ = true;
            pointerId_ = e.pointerId;
            Vec2 s = draw_.windowToScreen(e.pos);
            in->pointerDown(s.x, s.y);
            return;
        }
        case K::PointerMove: {
            if (!in) return;
            // Hover moves of the mouse are passed on too; other fingers are not.
            if (pointerDown_ && e.pointerId != pointerId_) return;
            // With nothing held only the mouse, id -1, passes. A second finger still down after
            // the first lifts stays ignored until it presses again.
            if (!pointerDown_ && e.pointerId != -1) return;
            Vec2 s = draw_.windowToScreen(e.pos);
            in->pointerMove(s.x, s.y);
            return;
        }
        case K::PointerUp: {
            if (!pointerDown_ || e.pointerId != pointerId_ || !in) return;
            pointerDown_ = false;
            Vec2 s = draw_.windowToScreen(e.pos);
            in->pointerUp(s.x, s.y);
            return;
        }
        case K::KeyDown:
            if (in && !e.key.empty()) in->keyDown(e.key);
            return;
        case K::KeyUp:
            if (in && !e.key.empty()) in->keyUp(e.key);
            return;
        case K::Hidden:
            if (paused_) return;
            // Set before the notice, so paused() already reads true while the engine handles it.
            paused_ = true;
            engine_.notifyPause(true);
            return;
        case K::Shown:
            if (!paused_) return;
            paused_ = false;
            engine_.notifyPause(false);
            return;
        case K::FocusLost:
            if (!focused_) return;
            focused_ = false;
            engine_.notifyFocus(false);
            return;
        case K::FocusGained:
            // focused_ starts true, so a gain is reported only after a loss.
            if (focused_) return;
            focused_ = true;
            engine_.notifyFocus(true);
            return;
        case K::Resized:
            // A zero size is ignored and the last usable one stays.
            if (e.width > 0 && e.height > 0) draw_.setSurfaceSize(e.width, e.height);
            return;
        case K::Quit:
            if (quit_) return;
            quit_ = true;
            // A finger or button still down is let go, so nothing stays held into the quit.
            if (pointerDown_ && in) {
                pointerDown_ = false;
                // Input's own last position is used as it stands, without another conversion.
                in->pointerUp(in->pointer().position.x, in->pointer().position.y);
            }
            engine_.notifyQuit();
            engine_.requestQuit();
            return;
    }
}

}  // namespace eng
