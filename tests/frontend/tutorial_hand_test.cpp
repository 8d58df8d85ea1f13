/*
 * Checks the tutorial hand's movement through static functions, with no engine or scene: a pin's
 * tag gives the direction, and the time gives the place along the swipe and the opacity, repeating
 * each period.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "frontend/TutorialHand.h"

namespace {

struct PullCase {
    const char* tag;
    eng::Vec2 way;
};
// Each way has length one and y grows upwards.
const PullCase kPulls[] = {
    {"KeyLeft", {-1, 0}},
    {"KeyRight", {1, 0}},
    {"KeyTop", {0, 1}},
    {"KeyBottom", {0, -1}},
};

}  // namespace

TEST(TutorialHand, DragsAlongThePinsWayFromThePressAndStartsAgain) {
    const eng::Vec2 start{-2.35f, 0.4f};
    const double period = TutorialHand::kPeriod;
    for (const PullCase& c : kPulls) {
        SCOPED_TRACE(c.tag);
        const eng::Vec2 dir = TutorialHand::pullOf(c.tag);
        EXPECT_FLOAT_EQ(dir.x, c.way.x);
        EXPECT_FLOAT_EQ(dir.y, c.way.y);
        EXPECT_NEAR((TutorialHand::at(start, dir, 0) - start).length(), 0, 1e-5f) << "the press is on the pin";
        float last = -1, furthest = 0;
        bool seen = false;
        // The samples stop short of the period's end, where the next stroke starts back at the pin
        // and the distance would drop.
        for (int i = 0; i < 180; ++i) {
            const double t = period * i / 180.0;
            const eng::Vec2 d = TutorialHand::at(start, dir, t) - start;
            // On the swipe's line, never back towards the pin within one stroke.
            EXPECT_NEAR(d.x * c.way.y - d.y * c.way.x, 0, 1e-5f) << "t " << t;
            // The dot product with the unit way is the distance pulled: for KeyLeft an offset of
            // (-1, 0) gives 1. The cross product above is zero when there is no sideways drift.
            const float along = d.x * c.way.x + d.y * c.way.y;
            EXPECT_GE(along, last - 1e-5f) << "t " << t;
            last = along;
            furthest = std::max(furthest, along);
            seen = seen || TutorialHand::opacity(t) > 0.9f;
            // The same stroke again in every period.
            const eng::Vec2 again = TutorialHand::at(start, dir, t + 3 * period) - start;
            EXPECT_NEAR((again - d).length(), 0, 1e-4f) << "t " << t;
        }
        EXPECT_NEAR(furthest, TutorialHand::kSwipeLength, 1e-4f) << "the drag goes the whole swipe";
        EXPECT_GT(TutorialHand::kSwipeLength, 1.0f) << "as far as a player's swipe has to go";
        EXPECT_TRUE(seen) << "the hand is shown while it drags";
    }
}

TEST(TutorialHand, ShowsWhileItDragsAndIsAwayBetweenStrokes) {
    const double period = TutorialHand::kPeriod;
    // Half way through the drag it is fully shown and has moved part of the way.
    const eng::Vec2 mid = TutorialHand::at({0, 0}, {1, 0}, period * 0.4);
    EXPECT_GT(mid.x, 0.1f);
    EXPECT_LT(mid.x, TutorialHand::kSwipeLength - 0.1f);
    EXPECT_FLOAT_EQ(TutorialHand::opacity(period * 0.4), 1.0f);
    // The hand is already gone near the end of the period, before it jumps back to the start.
    EXPECT_FLOAT_EQ(TutorialHand::opacity(period * 0.97), 0.0f);
    // A tag that names no pull gives a zero direction.
    EXPECT_EQ(TutorialHand::pullOf("Untagged").length(), 0.0f);
}
