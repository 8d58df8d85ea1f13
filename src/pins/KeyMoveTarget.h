#pragma once
#include <memory>

#include "engine/core/object.h"
#include "pins/SlideRail.h"

class KeyControl;

// A sliding pin: once released it slides to the other of its two stops, a fixed distance per
// frame, stops there and turns its tag around, so the next swipe must pull it back.
class KeyMoveTarget : public eng::Component {
public:
    eng::GameObject* point1 = nullptr;  // the stop reached by "KeyLeft" and "KeyBottom" pins
    eng::GameObject* point2 = nullptr;  // the stop reached by "KeyRight" and "KeyTop" pins
    KeyControl* keyobj = nullptr;       // the pin whose release starts the slide

    // World units per frame, whatever the frame time.
    static constexpr float kStep = 0.03f;
    // Squared distance below which the slide counts as arrived (depth included).
    static constexpr float kArrivedSqr = 1e-10f;

    // Off the main thread, on a map built ahead of its level: lays out the slide's rail, which
    // the start then only attaches.
    void prepare() override;
    // Lays the rail that shows the slide (SlideRail) unless the content gave one.
    void onStart() override;
    void onUpdate() override;

private:
    std::unique_ptr<SlideRail::Parts> railAhead_;
};
