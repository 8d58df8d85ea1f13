/*
 * Turns pointer, key and script events into one consistent input state per frame. The feeding
 * methods only append to a queue; beginFrame clears the last frame's edges, lets feedScript queue
 * the script events now due, then applies events in order until one has to wait. Scripted presses
 * take the same queue as real ones, so both follow the same rules.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <cctype>

#include "engine/core/log.h"

namespace eng {

namespace {
// The cast to unsigned char matters: tolower is undefined for negative values other than EOF,
// which a plain char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

Input::Input(Engine& engine) : engine_(engine) {}

Input* Input::current() {
    Engine* e = Engine::current();
    return e ? e->module<Input>() : nullptr;
}

void Input::pointerDown(float x, float y) { queue_.push_back({Kind::PointerDown, {x, y}, {}}); }
void Input::pointerMove(float x, float y) { queue_.push_back({Kind::PointerMove, {x, y}, {}}); }
void Input::pointerUp(float x, float y) { queue_.push_back({Kind::PointerUp, {x, y}, {}}); }
void Input::keyDown(const std::string& name) { queue_.push_back({Kind::KeyDown, {}, lower(name)}); }
void Input::keyUp(const std::string& name) { queue_.push_back({Kind::KeyUp, {}, lower(name)}); }

bool Input::keyPressed(const std::string& name) const { return pressed_.count(lower(name)) > 0; }
bool Input::keyHeld(const std::string& name) const { return held_.count(lower(name)) > 0; }
bool Input::keyReleased(const std::string& name) const { return released_.count(lower(name)) > 0; }

void Input::setScreenSize(float width, float height) {
    // A minimised window reports zero; keep a usable size so conversions never divide by zero.
    screen_ = {std::max(width, 1.0f), std::max(height, 1.0f)};
}

// Event times count from here: with the script set at game time 12, an event at 0.5 fires on the
// first frame that reaches 12.5. Events the previous script already queued stay in the queue.
void Input::setScript(InputScript script) {
    script_ = std::move(script);
    scriptNext_ = 0;
    scriptStart_ = engine_.time().time;
}

// True once every event has been taken from the script; the last ones may still wait in the queue
// for a later frame.
bool Input::scriptFinished() const { return !script_ || scriptNext_ >= script_->events().size(); }

void Input::beginFrame(float) {
    // Only the edges are reset. held, held_ and the position carry over until an event changes
    // them.
    pointer_.wentDown = false;
    pointer_.wentUp = false;
    pressed_.clear();
    released_.clear();
    feedScript();
    while (!queue_.empty()) {
        Event e = queue_.front();
        // The refused event stays at the front and everything behind it waits too, even for other
        // keys, so the order of arrival is kept.
        if (!apply(e)) break;
        queue_.pop_front();
    }
}

bool Input::apply(const Event& e) {
    // At most one pointer edge is reported per frame. Down, up, down queued together give wentDown
    // in the first frame, wentUp in the second and wentDown again in the third.
    const bool transitioned = pointer_.wentDown || pointer_.wentUp;
    switch (e.kind) {
        case Kind::PointerDown:
            if (pointer_.held) {  // a repeated press reads as a move
                if (transitioned) return false;
                pointer_.position = e.pos;
                return true;
            }
            if (transitioned) return false;
            pointer_.held = true;
            pointer_.wentDown = true;
            pointer_.position = e.pos;
            return true;
        case Kind::PointerUp:
            if (transitioned) return false;
            if (!pointer_.held) {  // a release without a press only moves the pointer
                pointer_.position = e.pos;
                return true;
            }
            pointer_.held = false;
            pointer_.wentUp = true;
            pointer_.position = e.pos;
            return true;
        case Kind::PointerMove:
            // After a press or release in this frame, moves wait: the frame reports where the
            // pointer was at the press or release.
            if (transitioned) return false;
            pointer_.position = e.pos;
            return true;
        case Kind::KeyDown:
            if (held_.count(e.key)) return true;  // repeats are not new presses
            // Each key has at most one edge per frame, but different keys do not block each other:
            // A and B can both go down in the same frame.
            if (pressed_.count(e.key) || released_.count(e.key)) return false;
            held_.insert(e.key);
            pressed_.insert(e.key);
            return true;
        case Kind::KeyUp:
            // A release of a key that is not held is consumed without an edge, so it cannot block
            // the queue.
            if (!held_.count(e.key)) return true;
            if (pressed_.count(e.key) || released_.count(e.key)) return false;
            held_.erase(e.key);
            released_.insert(e.key);
            return true;
        case Kind::Notice:
            notice(e.notice);
            return true;
    }
    return true;
}

void Input::notice(ScriptEvent::Verb verb) {
    switch (verb) {
        case ScriptEvent::Verb::Pause:
            engine_.notifyPause(true);
            break;
        case ScriptEvent::Verb::Resume:
            engine_.notifyPause(false);
            break;
        case ScriptEvent::Verb::Blur:
            engine_.notifyFocus(false);
            break;
        case ScriptEvent::Verb::Focus:
            engine_.notifyFocus(true);
            break;
        case ScriptEvent::Verb::Quit:
            engine_.notifyQuit();
            break;
        default:
            break;
    }
}

void Input::feedScript() {
    if (!script_) return;
    const auto& events = script_->events();
    const double now = engine_.time().time - scriptStart_;
    // The small tolerance keeps rounding in the summed game time from delaying an event by a
    // frame. After a long frame the loop takes all events that have come due, in script order.
    while (scriptNext_ < events.size() && events[scriptNext_].time <= now + 1e-6) {
        const ScriptEvent& ev = events[scriptNext_++];
        const std::string where = script_->fileName() + ":" + std::to_string(ev.line) + ": ";
        using V = ScriptEvent::Verb;
        Vec2 p = ev.pos;
        // World points are converted when the event is queued, so the camera of that moment
        // decides the pixel even if the event is applied in a later frame.
        if (ev.world && (ev.verb == V::Down || ev.verb == V::Move || ev.verb == V::Up)) {
            std::optional<Vec2> s = worldToScreen_ ? worldToScreen_(ev.pos) : std::nullopt;
            if (!s) {
                log::error(where + "no camera to convert the world point; event skipped");
                continue;
            }
            p = *s;
        }
        switch (ev.verb) {
            case V::Down:
                pointerDown(p.x, p.y);
                break;
            case V::Move:
                pointerMove(p.x, p.y);
                break;
            case V::Up:
                pointerUp(p.x, p.y);
                break;
            case V::Key:
                // Both are queued at once, yet apply() holds the release back, so keyPressed is
                // seen in one frame and keyReleased in the next.
                keyDown(ev.name);
                keyUp(ev.name);
                break;
            case V::Tap: {
                // The widget is looked up when the tap falls due, so it must be active by then;
                // press and release use the same point.
                std::optional<Vec2> c = locateWidget_ ? locateWidget_(ev.name) : std::nullopt;
                if (!c) {
                    log::error(where + "no active UI widget named '" + ev.name + "' to tap; event skipped");
                    break;
                }
                pointerDown(c->x, c->y);
                pointerUp(c->x, c->y);
                break;
            }
            // The remaining verbs go through the queue as well, so a pause written after a tap
            // reaches the engine only after the tap's release has been applied.
            default: {
                Event n{Kind::Notice, {}, {}};
                n.notice = ev.verb;
                queue_.push_back(n);
                break;
            }
        }
    }
}

Input& installInput(Engine& engine) {
    // A repeated call returns the module already installed, keeping its queue, script and
    // callbacks.
    if (Input* existing = engine.module<Input>()) return *existing;
    return static_cast<Input&>(*engine.addModule(std::make_unique<Input>(engine)));
}

}  // namespace eng
