// Engine calls that the game does not use yet but that the engine offers: a component stops
// its own routines; the mixer's master volume scales and clamps the mix; paths are built
// point by point with their winding telling holes apart.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/render/raster.h"
#include "support/test_engine.h"

namespace {

class Plain : public eng::Component {};

TEST(Routines, AComponentStopsItsOwnRoutinesAndOnlyThose) {
    testing_support::TestEngine t;
    auto* mine = t->createObject("Mine")->addComponent<Plain>();
    auto* other = t->createObject("Other")->addComponent<Plain>();
    int a = 0, b = 0, c = 0;
    auto counting = [](int& n) -> eng::Routine {
        for (;;) {
            ++n;
            co_await eng::nextFrame();
        }
    };
    mine->startRoutine(counting(a));
    mine->startRoutine(counting(b));
    other->startRoutine(counting(c));
    t->runFrames(2);
    ASSERT_EQ(a, 3);
    ASSERT_EQ(c, 3);
    mine->stopAllRoutines();
    t->runFrames(3);
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 3);
    EXPECT_EQ(c, 6);
    mine->startRoutine(counting(a));  // the component can start afresh
    t->runFrames(1);
    EXPECT_EQ(a, 5);
}

TEST(MixerMaster, ScalesTheWholeMixAndStaysWithinRange) {
    struct Case {
        float set, kept;
    };
    const Case cases[] = {{0.5f, 0.5f},
                          {0.0f, 0.0f},
                          {2.0f, 1.0f},
                          {-1.0f, 0.0f},
                          {std::numeric_limits<float>::quiet_NaN(), 0.0f},
                          {std::numeric_limits<float>::infinity(), 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        eng::Mixer m;
        auto id = m.addSource();
        m.play(id, std::make_shared<const eng::AudioClip>("bg", std::vector<float>(100, 0.5f)));
        m.setMasterVolume(c.set);
        EXPECT_EQ(m.masterVolume(), c.kept);
        std::vector<float> out(10, -9.0f);
        m.mix(out.data(), 10);
        EXPECT_FLOAT_EQ(out[5], 0.5f * c.kept);
    }
}

TEST(Path, LinesMakeContoursWhoseWindingSignsTheirArea) {
    eng::gfx::Path p;
    p.moveTo({0, 0});
    p.lineTo({4, 0});
    p.lineTo({4, 3});
    p.lineTo({0, 3});
    p.moveTo({1, 1});  // a second contour, wound the other way: a hole
    p.lineTo({1, 2});
    p.lineTo({2, 2});
    p.lineTo({2, 1});
    p.close();
    ASSERT_EQ(p.contourCount(), 2);
    EXPECT_EQ(p.points.size(), 8u);
    EXPECT_FLOAT_EQ(p.contourArea(0), 12.0f);
    EXPECT_FLOAT_EQ(p.contourArea(1), -1.0f);
}

}  // namespace
