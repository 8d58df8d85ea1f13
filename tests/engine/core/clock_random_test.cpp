/*
 * Checks the clock's text form and its replaceable time source, and that equal seeds give equal
 * random sequences within half-open ranges.
 */
#include <gtest/gtest.h>

#include "engine/core/clock.h"
#include "engine/core/random.h"

namespace {

TEST(Clock, TextFormRoundTripsWholeSecondsAndRejectsOtherText) {
    for (double t : {eng::clock::fromParts(2026, 12, 22, 21, 8, 5), eng::clock::fromParts(2000, 2, 29, 0, 0, 0),
                     eng::clock::fromParts(1969, 12, 31, 23, 59, 59)}) {
        // The added 0.75 s must be dropped by rounding down. For a time held as a negative number,
        // rounding toward zero would move it up: -1 + 0.75 = -0.25 would become 0.
        auto back = eng::clock::parse(eng::clock::format(t + 0.75));
        ASSERT_TRUE(back.has_value()) << eng::clock::format(t);
        EXPECT_DOUBLE_EQ(*back, t);
    }
    EXPECT_EQ(eng::clock::format(eng::clock::fromParts(2026, 1, 2, 3, 4, 5)), "2026-01-02 03:04:05");
    for (const char* bad :
         {"", "yesterday", "2026-13-01 00:00:00", "2026-01-01 00:00", "2026-01-01 00:00:00x", "12/22/2026 9:08:05 PM"})
        EXPECT_FALSE(eng::clock::parse(bad).has_value()) << bad;
}

TEST(Clock, ReplaceableSource) {
    eng::clock::setSource([] { return 1000.5; });
    EXPECT_DOUBLE_EQ(eng::clock::now(), 1000.5);
    // The source is shared by the whole process, so an empty one is set to bring back real time
    // for later tests.
    eng::clock::setSource({});
    EXPECT_GT(eng::clock::now(), eng::clock::fromParts(2020, 1, 1, 0, 0, 0));
}

TEST(Random, SeededSequencesRepeatAndStayInRange) {
    eng::Random a(42), b(42);
    for (int i = 0; i < 1000; ++i) {
        float x = a.range(2.0f, 3.0f);
        EXPECT_EQ(x, b.range(2.0f, 3.0f));
        EXPECT_GE(x, 2.0f);
        EXPECT_LT(x, 3.0f);
        int k = a.range(0, 7);
        // Drawn and thrown away to keep b in step with a; without it the next float comparison
        // would fail.
        b.range(0, 7);
        EXPECT_GE(k, 0);
        EXPECT_LT(k, 7);
    }
}

}  // namespace
