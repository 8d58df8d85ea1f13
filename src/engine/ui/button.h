#pragma once
#include <optional>
#include <string>

#include "engine/ui/widget.h"

namespace eng {

// "Component.Operation" or "Component.Operation:int", parsed.
struct ButtonBinding {
    std::string component;   ///< registered type name, looked up on the target object
    std::string operation;   ///< registered operation of that type
    std::optional<int> arg;  ///< present when the binding passes an int
    /// nullopt with a message in err when the text is not of that form.
    static std::optional<ButtonBinding> parse(const std::string& text, std::string& err);
};

// A clickable area. A press and a release on it (topmost at the pointer, active) call
// `onClick` on the `target` object. Usually shares its object with an Image for the look.
class Button : public Widget {
public:
    Ref<GameObject> target;  ///< object whose component is called; none = the button's own object
    std::string onClick;     ///< the binding, e.g. "GameController.BtnHome" or "RateGame.BtnSlectStar:2"
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};  ///< the renderer multiplies the look by this while pressed

    /// Pressed and the pointer still over it: draw the held look.
    bool pressed() const { return pressed_; }
    /// Runs the binding now. false (with an error in the log naming the button) when the binding
    /// is malformed, the target or its component is missing, or the operation does not fit.
    bool click();

    bool blocksPointer() const override { return true; }
    void onDisable() override { pressed_ = false; }

private:
    friend class UiSystem;
    bool pressed_ = false;
};

}  // namespace eng
