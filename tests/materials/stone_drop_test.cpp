// Stones of the map that rest on pins: harmless while they rest, deadly ("StoneDrop") from
// the moment the pin slides away until they land, and harmless for good once on the ground.
#include <gtest/gtest.h>

#include <ostream>

#include "engine/physics/rigid_body.h"
#include "materials/StoneDrop.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

enum class Surface { Ground, Lava, LandedStone, Plain };

const char* surfaceName(Surface s) {
    switch (s) {
        case Surface::Ground:
            return "ground";
        case Surface::Lava:
            return "lava";
        case Surface::LandedStone:
            return "landed_stone";
        default:
            return "plain";
    }
}

// Something to land on with its top at y = 0 around x.
void buildSurface(Level& lv, Surface s, float x) {
    switch (s) {
        case Surface::Ground:
            lv.box("Ground", lv.layer("Ground"), {x, -0.25f}, {3, 0.5f});
            break;
        case Surface::LandedStone:
            lv.box("Rock", 0, {x, -0.25f}, {3, 0.5f}, "Stone");
            break;
        case Surface::Plain:
            lv.box("Floor", 0, {x, -0.25f}, {3, 0.5f});
            break;
        case Surface::Lava:
            scenario::lavaTray(lv, x);
            break;
    }
}

struct Rest {
    eng::GameObject* stone;
    eng::GameObject* pin;
};

// A stone resting on a pin 1.2 units above the surface at x.
Rest stoneOnPin(Level& lv, float x) {
    eng::GameObject* pin = lv.box("Pin", lv.layer("Pin"), {x, 1.2f}, {1.2f, 0.16f}, "KeyLeft", true);
    eng::GameObject* stone = lv.place("Prefab/StoneBoulder", {x, 1.52f});
    lv.run(0.5f);
    return {stone, pin};
}

void pullPin(eng::GameObject* pin) {
    const eng::Vec3 p = pin->transform().position();
    pin->transform().setPosition({p.x + 10, p.y, p.z});
}

struct LandingCase {
    Surface surface;
    const char* landedTag;
    bool converted;
};
void PrintTo(const LandingCase& c, std::ostream* os) { *os << surfaceName(c.surface); }

class StoneLanding : public ::testing::TestWithParam<LandingCase> {};

TEST_P(StoneLanding, DeadlyFromThePullUntilItLands) {
    Level lv(kFloorMap);
    buildSurface(lv, GetParam().surface, 0);
    Rest r = stoneOnPin(lv, 0);
    auto* drop = r.stone->getComponent<StoneDrop>();
    ASSERT_EQ(r.stone->tag, "Untagged");

    pullPin(r.pin);
    ASSERT_TRUE(lv.runUntil([&] { return r.stone->tag == "StoneDrop"; }, 0.1f));
    // Deadly all the way down.
    while (r.stone->transform().position().y > 0.5f && lv.engine().time().time < 10) {
        lv.frames(1);
        ASSERT_EQ(r.stone->tag, "StoneDrop") << "at height " << r.stone->transform().position().y;
    }
    lv.run(1.5f);
    EXPECT_EQ(r.stone->tag, GetParam().landedTag);
    EXPECT_EQ(drop->isConvert, GetParam().converted);
}

INSTANTIATE_TEST_SUITE_P(Surfaces, StoneLanding,
                         ::testing::Values(LandingCase{Surface::Ground, "Stone", true},
                                           LandingCase{Surface::Lava, "Stone", false},
                                           LandingCase{Surface::LandedStone, "Untagged", false}),
                         [](const auto& info) { return std::string(surfaceName(info.param.surface)); });

struct SecondFallCase {
    Surface firstLanding;
    bool deadlyAgain;
};
void PrintTo(const SecondFallCase& c, std::ostream* os) { *os << surfaceName(c.firstLanding); }

class StoneSecondFall : public ::testing::TestWithParam<SecondFallCase> {};

// Once a stone has landed on the ground it never kills again, even when it later rests on a
// pin that is pulled; one that only landed on another stone does.
TEST_P(StoneSecondFall, DeadlyAgainOnlyIfItNeverLandedOnTheGround) {
    Level lv(kFloorMap);
    buildSurface(lv, GetParam().firstLanding, -4);
    buildSurface(lv, Surface::Plain, 4);
    eng::GameObject* stone = lv.place("Prefab/StoneBoulder", {-4, 1.0f});
    stone->tag = "StoneDrop";
    lv.run(1.5f);
    ASSERT_NE(stone->tag, "StoneDrop");

    eng::GameObject* pin = lv.box("Pin", lv.layer("Pin"), {4, 1.2f}, {1.2f, 0.16f}, "KeyLeft", true);
    stone->transform().setPosition({4, 1.52f, 0});
    stone->transform().setRotation(0);
    stone->getComponent<eng::RigidBody>()->setVelocity({0, 0});
    lv.run(0.5f);
    ASSERT_EQ(stone->tag, "Untagged");

    pullPin(pin);
    bool sawDeadly = false;
    for (int i = 0; i < 30; ++i) {
        lv.frames(1);
        sawDeadly = sawDeadly || stone->tag == "StoneDrop";
    }
    EXPECT_EQ(sawDeadly, GetParam().deadlyAgain);
}

INSTANTIATE_TEST_SUITE_P(FirstLanding, StoneSecondFall,
                         ::testing::Values(SecondFallCase{Surface::Ground, false},
                                           SecondFallCase{Surface::LandedStone, true}),
                         [](const auto& info) { return std::string(surfaceName(info.param.firstLanding)); });

TEST(StoneLandingSound, PlaysOnTheFirstGroundLandingOnly) {
    Level lv(kFloorMap);
    buildSurface(lv, Surface::Ground, 0);
    eng::GameObject* stone = lv.place("Prefab/StoneBoulder", {0, 1.0f});
    stone->tag = "StoneDrop";
    lv.run(1.5f);
    EXPECT_EQ(stone->tag, "Stone");
    EXPECT_EQ(lv.sounds("chestDrop"), 1);

    // Lifted and dropped again: it lands as a "Stone" again, silently.
    stone->transform().setPosition({0, 1.0f, 0});
    stone->getComponent<eng::RigidBody>()->setVelocity({0, 0});
    lv.run(0.2f);
    ASSERT_GT(stone->transform().position().y, 0.3f);
    lv.run(1.5f);
    EXPECT_EQ(stone->tag, "Stone");
    EXPECT_EQ(lv.sounds("chestDrop"), 1);
}

}  // namespace
