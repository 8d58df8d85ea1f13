#pragma once
#include <string>

#include "engine/core/object.h"

namespace eng {
class Animator;
class BoxCollider;
}  // namespace eng

// A pin. Tagged "KeyTop", "KeyBottom", "KeyLeft" or "KeyRight" by the way it is pulled.
// Once released it flies out along its own downward axis (unless a slide moves it); when it
// has left the screen it is switched off, the tutorial advances on the first level and the
// release order decides whether the hero may go.
class KeyControl : public eng::Component {
public:
    eng::Animator* allAnim = nullptr;  // "keyhold", "keyidle", "keymovefalse"
    bool canMove = false;              // released and moving
    bool isKeyPov = false;             // moved only by a slide (KeyMoveTarget), never flies out

    // World units per second of the fly-out.
    static constexpr float kFlySpeed = 10.0f;
    // Smallest touch area across, in reference pixels (720 x 1280), however thin the pin is drawn.
    static constexpr float kMinTouchRefPixels = 64.0f;

    // Starts the hero when every pin of a non-empty lstKeyWin2 is gone.
    void CheckKeyPriority();

    // Plays a state on allAnim, if there is one.
    void playState(const std::string& state);
    // The collider a press picks the pin by: its trigger box when it has one, else its first
    // box. The tutorial locks the second pin by switching this one off.
    eng::BoxCollider* touchCollider() const;

    // A tutorial left half done starts again from its first step: below 2 becomes 0, and the
    // value goes into the preference store (not forced to disk).
    static void ClampTutorial();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onLeftView() override;

private:
    void widenTouchArea();
};
