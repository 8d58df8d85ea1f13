// Gas clouds drift in periods of 3 to 7 whole seconds: a weightless cloud is pushed along its
// up axis and tumbles in the last 2 s of each period; a sinking cloud falls under its small
// gravity and is pushed up in the last 2 s. Also the timed switch-off of pooled effects.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "materials/DestroyObject.h"
#include "materials/GasControl.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

GasControl* cloud(Level& lv, bool weightless, float firstPeriod, eng::Vec2 at = {0, 5}) {
    eng::GameObject* o = lv.place("Prefab/Gas", at);
    auto* g = o->getComponent<GasControl>();
    g->isGravity = weightless;
    g->timeFly = firstPeriod;
    return g;
}

// Frame-by-frame record of one cloud.
struct Sample {
    float timeFly;
    float rotation;
    float vy;
};

// The tumble of a weightless cloud and the lift of a sinking one come in a period's last 2 s.
constexpr float kLastSeconds = 2.0f;

std::vector<Sample> record(Level& lv, GasControl* g, float seconds) {
    std::vector<Sample> out;
    auto* body = g->getComponent<eng::RigidBody>();
    const int n = static_cast<int>(seconds * 60);
    for (int i = 0; i < n; ++i) {
        lv.frames(1);
        out.push_back({g->timeFly, g->transform().rotation(), body->velocity().y});
    }
    return out;
}

// The lengths of the periods drawn after the first: the values timeFly jumps up to.
std::vector<float> drawnPeriods(const std::vector<Sample>& s) {
    std::vector<float> out;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i].timeFly > s[i - 1].timeFly) out.push_back(s[i].timeFly);
    return out;
}

TEST(Gas, NewPeriodsAreWholeSecondsFromThreeToSeven) {
    const std::set<float> asked = {3, 4, 5, 6, 7};
    for (bool weightless : {true, false}) {
        SCOPED_TRACE(weightless ? "weightless" : "sinking");
        Level lv(kFloorMap, 7);
        // Several clouds side by side give enough draws to see every length of the range.
        std::vector<GasControl*> clouds;
        for (int i = 0; i < 6; ++i) clouds.push_back(cloud(lv, weightless, 4, {static_cast<float>(i) * 3 - 8, 5}));
        std::vector<float> last(clouds.size(), 4.0f);
        std::set<float> drawn;
        int draws = 0;
        for (int f = 0; f < 60 * 60; ++f) {
            lv.frames(1);
            for (size_t i = 0; i < clouds.size(); ++i) {
                const float t = clouds[i]->timeFly;
                if (t > last[i]) {
                    EXPECT_TRUE(asked.count(t)) << "drew a period of " << t << " s";
                    drawn.insert(t);
                    ++draws;
                }
                last[i] = t;
            }
        }
        ASSERT_GE(draws, 50);
        EXPECT_EQ(drawn, asked) << "every whole length from 3 to 7 s comes up";
    }
}

TEST(Gas, PeriodsRepeatForTheSameSeed) {
    auto periodsFor = [](std::uint64_t seed) {
        Level lv(kFloorMap, seed);
        return drawnPeriods(record(lv, cloud(lv, true, 2.5f), 40));
    };
    auto a = periodsFor(11), b = periodsFor(11), c = periodsFor(12);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(Gas, WeightlessCloudRisesThenTumblesInTheLastTwoSeconds) {
    Level lv(kFloorMap);
    GasControl* g = cloud(lv, true, 5);
    const float y0 = g->transform().position().y;
    auto s = record(lv, g, 12);
    EXPECT_EQ(g->getComponent<eng::RigidBody>()->gravityScale(), 0.0f);

    size_t first = 0;
    while (first < s.size() && s[first].timeFly > kLastSeconds) {
        EXPECT_EQ(s[first].rotation, 0.0f) << "turned early, frame " << first;
        ++first;
    }
    ASSERT_LT(first, s.size());
    // Pushed straight up while it does not turn.
    EXPECT_GT(g->transform().position().y, y0);
    // Turns in (nearly) every frame of the window, to whole degrees.
    int frames = 0, turns = 0;
    for (size_t i = first; i < s.size() && s[i].timeFly > 0 && s[i].timeFly <= kLastSeconds; ++i) {
        ++frames;
        if (i > 0 && s[i].rotation != s[i - 1].rotation) ++turns;
        float deg = std::fmod(s[i].rotation + 360.0f, 360.0f);
        EXPECT_NEAR(deg, std::round(deg), 1e-3f);
    }
    EXPECT_GT(frames, 100);
    EXPECT_GE(turns, frames * 9 / 10);
}

TEST(Gas, SinkingCloudFallsThenIsPushedUpWithoutTurning) {
    Level lv(kFloorMap);
    GasControl* g = cloud(lv, false, 5);
    auto s = record(lv, g, 5.5f);
    const float gs = g->getComponent<eng::RigidBody>()->gravityScale();
    EXPECT_GE(gs, 0.05f);
    EXPECT_LE(gs, 0.15f);
    float sinking = 0, lifted = 0;
    for (auto& x : s) {
        EXPECT_EQ(x.rotation, 0.0f);
        if (x.timeFly > 2.2f && x.timeFly < 3.0f) sinking = std::min(sinking, x.vy);
        if (x.timeFly > 0 && x.timeFly < 0.3f) lifted = std::max(lifted, x.vy);
    }
    EXPECT_LT(sinking, 0.0f) << "it should sink while it drifts";
    EXPECT_GT(lifted, 0.0f) << "it should rise in the last two seconds";

    // The lift starts when 2 s of the first period are left, not before and not later.
    float drifting = 0, firstLift = -1e9f;
    for (size_t i = 1; i < s.size() && s[i].timeFly <= s[i - 1].timeFly; ++i) {
        const float t = s[i].timeFly;
        if (t > kLastSeconds + 0.05f && t < 3.0f) {
            EXPECT_LT(s[i].vy - s[i - 1].vy, 1e-3f) << "pushed up with " << t << " s left";
            drifting = s[i].vy;
        }
        if (t > kLastSeconds - 0.1f && t <= kLastSeconds) firstLift = std::max(firstLift, s[i].vy);
    }
    EXPECT_GT(firstLift - drifting, 0.05f) << "no lift in the first tenth of a second of the last two";
}

TEST(Gas, EachCloudHasItsOwnSizeAndWeight) {
    Level lv(kFloorMap);
    std::vector<GasControl*> clouds;
    for (int i = 0; i < 6; ++i) clouds.push_back(cloud(lv, false, 5, {static_cast<float>(i) * 3 - 8, 5}));
    lv.frames(2);
    std::set<float> sizes, weights;
    for (GasControl* g : clouds) {
        eng::Vec3 sc = g->transform().localScale();
        EXPECT_GE(sc.x, 1.5f);
        EXPECT_LE(sc.x, 3.0f);
        EXPECT_EQ(sc.x, sc.y);
        EXPECT_EQ(sc.x, sc.z);
        sizes.insert(sc.x);
        weights.insert(g->getComponent<eng::RigidBody>()->gravityScale());
    }
    EXPECT_EQ(sizes.size(), clouds.size());
    EXPECT_EQ(weights.size(), clouds.size());
}

TEST(Gas, NoFirstPeriodStartsARandomOneAtOnce) {
    Level lv(kFloorMap);
    GasControl* g = cloud(lv, true, 0);
    lv.frames(1);
    EXPECT_GE(g->timeFly, 3.0f);
    EXPECT_LE(g->timeFly, 7.0f);
    EXPECT_EQ(g->timeFly, std::round(g->timeFly));
}

TEST(DestroyObject, SwitchesOffAfterItsTimeFromEachActivation) {
    Level lv(kFloorMap);
    eng::GameObject* burst = ObjectPooler::sharedInstance->GetPooledObject("ParticleStone");
    ASSERT_NE(burst, nullptr);
    const float t = burst->getComponent<DestroyObject>()->timeOff;
    ASSERT_GT(t, 0.3f);

    burst->setActive(true);
    lv.run(t - 0.1f);
    EXPECT_TRUE(burst->activeSelf());
    lv.run(0.2f);
    EXPECT_FALSE(burst->activeSelf());

    // Handed out again before its time ran out: the new activation counts, not the old one.
    burst->setActive(true);
    lv.run(t * 0.5f);
    burst->setActive(false);
    burst->setActive(true);
    lv.run(t - 0.1f);
    EXPECT_TRUE(burst->activeSelf());
    lv.run(0.2f);
    EXPECT_FALSE(burst->activeSelf());
    // The pool hands it out again.
    EXPECT_EQ(ObjectPooler::sharedInstance->GetPooledObject("ParticleStone"), burst);
}

}  // namespace
