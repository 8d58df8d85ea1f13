/*
 * Computes the hint's direction, position and opacity purely from its arguments. Position and
 * opacity share one repeating phase, so the drag and the fades stay in step.
 */
#include "frontend/TutorialHand.h"

#include <algorithm>
#include <cmath>

#include "level/Tags.h"

namespace {
// Parts of one period: pressing, dragging, holding at the end, away.
constexpr double kPress = 0.12, kDragEnd = 0.62, kHoldEnd = 0.92;

double phaseOf(double t) {
    const double p = std::fmod(t, TutorialHand::kPeriod) / TutorialHand::kPeriod;
    // fmod keeps the sign of t, so a negative time is wrapped: -0.45 s gives -0.25, then 0.75.
    return p < 0 ? p + 1 : p;
}
}  // namespace

eng::Vec2 TutorialHand::pullOf(const std::string& tag) {
    if (tag == tags::kKeyTop) return {0, 1};
    if (tag == tags::kKeyBottom) return {0, -1};
    if (tag == tags::kKeyLeft) return {-1, 0};
    if (tag == tags::kKeyRight) return {1, 0};
    return {0, 0};
}

eng::Vec2 TutorialHand::at(eng::Vec2 start, eng::Vec2 dir, double t) {
    const double p = phaseOf(t);
    double u = 0;
    if (p >= kDragEnd)
        u = 1;
    else if (p > kPress) {
        // Progress within the drag alone: t = 0.666 s is phase 0.37, so s = 0.5, u = 0.5 and the
        // hand is 0.65 units along.
        const double s = (p - kPress) / (kDragEnd - kPress);
        u = s * s * (3 - 2 * s);  // eases in and out, as a finger does
    }
    return start + dir * (kSwipeLength * static_cast<float>(u));
}

float TutorialHand::opacity(double t) {
    const double p = phaseOf(t);
    if (p < kPress) return static_cast<float>(p / kPress);
    if (p < kDragEnd) return 1;
    if (p < kHoldEnd) return static_cast<float>(1 - (p - kDragEnd) / (kHoldEnd - kDragEnd));
    return 0;
}
