#pragma once
#include <string>

#include "engine/core/math.h"

// The lesson's moving hint: a hand that presses on a pin, drags it the way it is pulled and lets
// go, again and again; an arrow shows the way. Positions are world units.
struct TutorialHand {
    static constexpr double kPeriod = 1.8;  // seconds of one press, drag and release
    static constexpr float kSwipeLength = 1.3f;

    // The way a pin with this tag is pulled (unit vector); zero for a tag that is not a pin's.
    static eng::Vec2 pullOf(const std::string& pinTag);
    // Where the hand is at time t (seconds) on a swipe from `start` along `dir`.
    static eng::Vec2 at(eng::Vec2 start, eng::Vec2 dir, double t);
    // How visible the hand is at time t: it fades in at the press and out after the release.
    static float opacity(double t);
};
