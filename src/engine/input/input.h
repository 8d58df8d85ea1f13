#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/input/input_script.h"

namespace eng {

// The primary pointer (a touch or the left mouse button) as sampled for this frame.
struct PointerState {
    bool wentDown = false;  ///< pressed in this frame
    bool held = false;      ///< down in this frame (true on the press frame, false on the release frame)
    bool wentUp = false;    ///< released in this frame
    Vec2 position;          ///< screen pixels, x from the left edge, y growing upward from the bottom
};

// Pointer and keys, sampled once per frame in the input slot from the events the platform
// (or a script) pushed since the last frame. A press and a release that arrive within one frame
// are reported on consecutive frames, so no click is lost and no reader sees both at once.
class Input : public EngineModule {
public:
    explicit Input(Engine& engine);

    /// The Input of the running game, or nullptr.
    static Input* current();

    // ---- feeding (the desktop loop, tests); positions in screen pixels, y up
    void pointerDown(float x, float y);
    void pointerMove(float x, float y);
    void pointerUp(float x, float y);
    /// Key names are compared without regard to case ("Escape" == "escape").
    void keyDown(const std::string& name);
    void keyUp(const std::string& name);

    // ---- reading (valid from the input slot of the frame on)
    const PointerState& pointer() const { return pointer_; }
    bool keyPressed(const std::string& name) const;   ///< went down in this frame
    bool keyHeld(const std::string& name) const;      ///< down in this frame
    bool keyReleased(const std::string& name) const;  ///< went up in this frame

    // ---- the screen: pixels of the window (720 x 1280 for headless runs unless set)
    Vec2 screenSize() const { return screen_; }
    void setScreenSize(float width, float height);

    // ---- scripted input: events fire on the first frame whose game time reaches their time,
    /// counted from the moment the script is set.
    void setScript(InputScript script);
    bool scriptFinished() const;
    /// Converts a world point to screen pixels for "world" script events (the render module sets it).
    void setWorldToScreen(std::function<std::optional<Vec2>(Vec2)> f) { worldToScreen_ = std::move(f); }
    /// Finds the screen centre of the UI widget on the named object for "tap" (the UI module sets it).
    void setWidgetLocator(std::function<std::optional<Vec2>(const std::string&)> f) { locateWidget_ = std::move(f); }

    void beginFrame(float dt) override;

private:
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, Notice };
    struct Event {
        Kind kind;
        Vec2 pos;
        std::string key;
        ScriptEvent::Verb notice = ScriptEvent::Verb::Pause;
    };
    void feedScript();
    bool apply(const Event& e);  ///< false: the event must wait for the next frame
    void notice(ScriptEvent::Verb verb);

    Engine& engine_;
    Vec2 screen_{720, 1280};
    PointerState pointer_;
    std::unordered_set<std::string> held_, pressed_, released_;
    std::deque<Event> queue_;
    std::optional<InputScript> script_;
    size_t scriptNext_ = 0;
    double scriptStart_ = 0;
    std::function<std::optional<Vec2>(Vec2)> worldToScreen_;
    std::function<std::optional<Vec2>(const std::string&)> locateWidget_;
};

// Adds the Input module (call before installUi so buttons see this frame's pointer).
Input& installInput(Engine& engine);

}  // namespace eng
