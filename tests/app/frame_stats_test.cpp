// The --stats figures: nearest-rank percentiles, the worst frame and where it was, and the line
// a headless run prints at its end.
#include "app/frame_stats.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/test_engine.h"

namespace {

struct Case {
    const char* name;
    std::vector<double> ms;  // frame i costs ms[i]
    double median, p99, max;
    long long maxFrame;
};

TEST(FrameTimes, PercentilesAndTheWorstFrame) {
    std::vector<double> hundred;
    for (int i = 0; i < 100; ++i) hundred.push_back(i == 37 ? 500 : i + 1);
    const Case cases[] = {
        {"one frame", {4.0}, 4.0, 4.0, 4.0, 0},
        // Nearest rank: the median of an even count is the lower middle, not their mean.
        {"two frames", {1.0, 3.0}, 1.0, 3.0, 3.0, 1},
        {"unsorted", {5, 1, 4, 2, 3}, 3, 5, 5, 0},
        // One spike in a hundred frames is the max, not the p99.
        {"spike at frame 37", hundred, 51, 100, 500, 37},
        // The first of equal worst frames is the one named.
        {"equal worst", {2, 9, 1, 9}, 2, 9, 9, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app::FrameTimes t;
        for (size_t i = 0; i < c.ms.size(); ++i) t.add(static_cast<long long>(i), c.ms[i]);
        EXPECT_DOUBLE_EQ(t.percentile(0.5), c.median);
        EXPECT_DOUBLE_EQ(t.percentile(0.99), c.p99);
        EXPECT_DOUBLE_EQ(t.max(), c.max);
        EXPECT_EQ(t.maxFrame(), c.maxFrame);
    }
}

TEST(FrameTimes, TheLineNamesEachFigure) {
    app::FrameTimes t;
    for (int i = 0; i < 200; ++i) t.add(i, i == 150 ? 12.5 : 1.0 + 0.01 * (i % 10));
    EXPECT_EQ(t.line(), "frame time: median 1.050 ms, p99 1.090 ms, max 12.500 ms (frame 150)");
}

TEST(FrameTimes, AHeadlessRunWithStatsEndsWithTheLine) {
    testing_support::TempDir data;
    for (bool stats : {false, true}) {
        app::Options opt;
        opt.headless = true;
        opt.frames = 30;
        opt.stats = stats;
        opt.dataDir = data.path().string();
        opt.contentDir = testing_support::gameContent().string();
        testing::internal::CaptureStdout();
        const int rc = app::runHeadless(opt);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(rc, 0);
        const std::regex line(
            R"(frame time: median [0-9]+\.[0-9]{3} ms, p99 [0-9]+\.[0-9]{3} ms, max [0-9]+\.[0-9]{3} ms \(frame ([0-9]+)\)\n$)");
        std::smatch m;
        const bool found = std::regex_search(out, m, line);
        EXPECT_EQ(found, stats) << out;
        if (found) {
            EXPECT_LT(std::stoll(m[1]), 30);
        }
    }
}

}  // namespace
