// Water meeting lava: each meeting of one water and one lava particle leaves two stones at
// their places and two bursts, removes both particles and plays the sound once.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "engine/physics/circle_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "materials/WaterCollison.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

float distance(eng::Vec3 a, eng::Vec3 b) { return (a - b).length(); }

TEST(WaterMeetsLava, OneWaterOnOneLavaLeavesTwoStonesAtTheirPlaces) {
    Level lv(kFloorMap);
    lv.box("Floor", lv.layer("Ground"), {0, -0.25f}, {2, 0.5f});
    eng::GameObject* lava = lv.place("Prefab/LavaParticle", {0, 0.06f});
    eng::GameObject* water = lv.place("Prefab/WaterParticle", {0.02f, 0.6f});
    ASSERT_TRUE(lava && water);

    ASSERT_TRUE(lv.runUntil([&] { return !water->activeSelf(); }, 2.0f));
    EXPECT_FALSE(lava->activeSelf());
    // The particles keep the place where they turned; the stones were put exactly there.
    const eng::Vec3 lavaAt = lava->transform().position();
    const eng::Vec3 waterAt = water->transform().position();
    auto stones = lv.pooledInUse("Stone");
    ASSERT_EQ(stones.size(), 2u);
    const eng::Vec3 s0 = stones[0]->transform().position(), s1 = stones[1]->transform().position();
    const bool inOrder = distance(s0, lavaAt) < distance(s1, lavaAt);
    EXPECT_LT(distance(inOrder ? s0 : s1, lavaAt), 0.02f);
    EXPECT_LT(distance(inOrder ? s1 : s0, waterAt), 0.02f);
    EXPECT_EQ(lv.bursts(), 2);
    EXPECT_EQ(lv.sounds("lavaxwater"), 1);

    // The stones stay; nothing more turns, and the bursts end themselves.
    lv.run(1.5f);
    EXPECT_EQ(lv.stones(), 2);
    EXPECT_EQ(lv.bursts(), 0);
    EXPECT_EQ(lv.sounds("lavaxwater"), 1);
}

struct NotLavaCase {
    const char* what;
    std::function<void(Level&)> build;  // something to fall on, its top at y = 0
};
void PrintTo(const NotLavaCase& c, std::ostream* os) { *os << c.what; }

class WaterOnAnythingElse : public ::testing::TestWithParam<NotLavaCase> {};

TEST_P(WaterOnAnythingElse, DoesNothing) {
    Level lv(kFloorMap);
    lv.box("Floor", lv.layer("Default"), {0, -1.25f}, {2, 0.5f});
    GetParam().build(lv);
    eng::GameObject* water = lv.place("Prefab/WaterParticle", {0, 0.6f});
    lv.run(1.5f);
    EXPECT_TRUE(water->activeSelf());
    EXPECT_EQ(lv.stones(), 0);
    EXPECT_EQ(lv.bursts(), 0);
    EXPECT_EQ(lv.sounds("lavaxwater"), 0);
    // It came to rest on what it fell on, not through it.
    EXPECT_GT(water->transform().position().y, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, WaterOnAnythingElse,
    ::testing::Values(NotLavaCase{"ground",
                                  [](Level& lv) {
                                      lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {2, 0.5f});
                                  }},
                      NotLavaCase{"pin",
                                  [](Level& lv) {
                                      lv.box("Pin", lv.layer("Pin"), {0, -0.08f}, {2, 0.16f}, "KeyLeft", true);
                                  }},
                      NotLavaCase{"wall",
                                  [](Level& lv) {
                                      lv.box("Wall", lv.layer("WallBorder"), {0, -0.25f}, {2, 0.5f});
                                  }},
                      NotLavaCase{"landed stone",
                                  [](Level& lv) {
                                      lv.box("Rock", 0, {0, -0.25f}, {2, 0.5f}, "Stone");
                                  }},
                      NotLavaCase{"water",
                                  [](Level& lv) {
                                      lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {2, 0.5f});
                                      lv.place("Prefab/WaterParticle", {0, 0.06f});
                                  }}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (auto& ch : n)
            if (ch == ' ') ch = '_';
        return n;
    });

eng::FluidEmitter* emitter(Level& lv, const char* templ, int count, eng::Vec2 centre, eng::Vec2 size) {
    eng::GameObject* o = lv.engine().createObject(templ, &lv.mapRoot());
    o->transform().setPosition({centre, 0});
    auto* e = o->addComponent<eng::FluidEmitter>();
    e->particleTemplate = templ;
    e->count = count;
    e->regionSize = size;
    return e;
}

// A stream of water poured on a lava pool: however many particles touch in one physics
// step, every meeting takes exactly one particle of each, each removed particle leaves one
// stone, and each meeting sounds once.
TEST(WaterMeetsLava, PouredWaterTurnsParticlesInPairs) {
    Level lv(kFloorMap);
    lv.box("Floor", lv.layer("Ground"), {0, -0.25f}, {1.6f, 0.5f});
    lv.box("WallL", lv.layer("WallBorder"), {-0.9f, 1.5f}, {0.2f, 4});
    lv.box("WallR", lv.layer("WallBorder"), {0.9f, 1.5f}, {0.2f, 4});
    eng::FluidEmitter* lava = emitter(lv, "Prefab/LavaParticle", 60, {0, 0.3f}, {1.5f, 0.5f});
    eng::FluidEmitter* water = emitter(lv, "Prefab/WaterParticle", 60, {0, 1.6f}, {1.5f, 0.5f});
    lv.run(3.0f);

    auto removed = [](eng::FluidEmitter* e) {
        int n = 0;
        for (eng::GameObject* p : e->particles()) n += p->activeSelf() ? 0 : 1;
        return n;
    };
    ASSERT_EQ(static_cast<int>(lava->particles().size()), 60);
    ASSERT_EQ(static_cast<int>(water->particles().size()), 60);
    for (eng::GameObject* p : water->particles()) ASSERT_NE(p->getComponent<WaterCollison>(), nullptr);
    for (eng::GameObject* p : lava->particles()) ASSERT_EQ(p->layer, 8);

    const int waterGone = removed(water), lavaGone = removed(lava);
    EXPECT_GT(waterGone, 5);
    EXPECT_EQ(waterGone, lavaGone);
    EXPECT_EQ(lv.stones(), waterGone + lavaGone);
    EXPECT_EQ(lv.sounds("lavaxwater"), waterGone);
}

}  // namespace
