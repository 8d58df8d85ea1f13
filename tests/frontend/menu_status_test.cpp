/*
 * Checks the heart countdown as a function of plain numbers, one table row for each rule.
 */
#include <gtest/gtest.h>

#include "frontend/MenuStatus.h"

TEST(MenuStatus, TheTimeToTheNextHeartIsWhatWasLeftLessTheTimeSince) {
    struct Case {
        const char* what;
        int hearts, timeheart;
        double lastLeft, now;
        int expected;
    };
    // Five minutes on is 1200 - (1300 - 1000) = 900; past due, 300 - 400 is held at 0, and a clock
    // gone back adds nothing.
    const Case cases[] = {
        {"just left", 1, 1200, 1000, 1000, 1200},
        {"five minutes on", 1, 1200, 1000, 1300, 900},
        {"part seconds do not count", 2, 600, 1000, 1000.9, 600},
        {"past due", 0, 300, 1000, 1400, 0},
        {"hearts full", 3, 1200, 1000, 1000, 0},
        {"no countdown", 1, 0, 1000, 1000, 0},
        {"clock set back", 1, 500, 1000, 900, 500},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MenuStatus::secondsToNextHeart(c.hearts, c.timeheart, c.lastLeft, c.now), c.expected) << c.what;
}
