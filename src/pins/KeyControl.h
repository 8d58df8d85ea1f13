#pragma once
#include "engine/core/object.h"

namespace eng {
class Animator;
}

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

    // Starts the hero when every pin of a non-empty lstKeyWin2 is gone.
    void CheckKeyPriority();

    void onStart() override;
    void onUpdate() override;
    void onLeftView() override;
};
