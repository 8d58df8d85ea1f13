#include "engine/render/draw_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <thread>
#include <vector>

#include "engine/render/surface.h"

using eng::gfx::DrawList;
using eng::gfx::Surface;

namespace {

// Stripes of several colours across the whole height, so that every band has work to do and a
// band left unpainted shows.
void record(DrawList& list, int w, int h) {
    list.clear();
    list.setClip({0, 0, w, h});
    for (int i = 0; i < 24; ++i) {
        eng::gfx::Path p;
        const float y0 = static_cast<float>(h) * static_cast<float>(i) / 24.0f;
        const eng::Vec2 quad[4] = {
            {0, y0}, {static_cast<float>(w), y0 + 3}, {static_cast<float>(w), y0 + 40}, {0, y0 + 37}};
        p.addPolygon(quad, 4);
        const float t = static_cast<float>(i) / 24.0f;
        list.fill(p, eng::gfx::Paint::solid({t, 1 - t, 0.5f, 1}));
    }
}

// The sanitizers run these loops many times slower (the address sanitizer takes most of 30 s
// on an idle machine); a hang is still a hang at ten times the limit.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kSlowBuild = 10;
#else
constexpr int kSlowBuild = 1;
#endif

// Runs `body` on its own thread; a hang ends the process with a failure instead of blocking
// the suite until its time limit.
template <class F>
void withinSeconds(int seconds, F body) {
    seconds *= kSlowBuild;
    std::packaged_task<void()> task(body);
    auto done = task.get_future();
    std::thread t(std::move(task));
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "drawing did not finish within %d s: the band workers hang\n", seconds);
        std::fflush(stderr);
        std::_Exit(1);
    }
    t.join();
    done.get();
}

}  // namespace

// A change of thread count between any two pictures (and several in a row, and back to the
// same count) never hangs and never changes the picture.
TEST(DrawListThreads, ChangingTheThreadCountAtAnyFrameKeepsThePictureAndNeverHangs) {
    constexpr int kW = 96, kH = 512;
    DrawList list;
    record(list, kW, kH);
    Surface expected(kW, kH);
    expected.fill(0);
    list.execute(expected);

    const int counts[] = {4, 1, 4, 2, 1, 3, 3, 4, 1, 1, 2, 4};
    withinSeconds(30, [&] {
        Surface s(kW, kH);
        for (int frame = 0; frame < 1500; ++frame) {
            int want = counts[frame % std::size(counts)];
            list.setThreads(want);
            if (frame % 5 == 0) list.setThreads(want = counts[(frame / 5) % std::size(counts)]);
            record(list, kW, kH);
            s.fill(0);
            list.execute(s);
            ASSERT_EQ(list.threads(), want);
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x)
                    if (s.row(y)[x] != expected.row(y)[x])
                        FAIL() << "frame " << frame << " on " << list.threads() << " threads differs at " << x << ","
                               << y;
        }
    });
}

// Another thread may ask for a new count while a picture is being played; it takes effect at a
// later picture, and nothing hangs.
TEST(DrawListThreads, AThreadCountAskedForDuringAPictureTakesEffectLater) {
    constexpr int kW = 64, kH = 384;
    DrawList list;
    withinSeconds(30, [&] {
        std::atomic<bool> done{false};
        std::thread chooser([&] {
            for (int i = 0; !done; ++i) {
                list.setThreads(1 + i % 4);
                std::this_thread::yield();
            }
        });
        Surface s(kW, kH);
        for (int frame = 0; frame < 800; ++frame) {
            record(list, kW, kH);
            list.execute(s);
        }
        done = true;
        chooser.join();
        list.setThreads(3);
        record(list, kW, kH);
        list.execute(s);
        EXPECT_EQ(list.threads(), 3);
    });
}
