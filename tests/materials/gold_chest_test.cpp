// Gold and the chest as material: lava swallows them, the chest kills while it falls, and
// their landing on the ground sets the hero off once the winning pins are gone.
#include <gtest/gtest.h>

#include <ostream>

#include "characters/PrincessControl.h"
#include "engine/physics/rigid_body.h"
#include "materials/ChestControl.h"
#include "materials/GroundMap.h"
#include "materials/StoneDrop.h"
#include "materials/scenario.h"

namespace {

using scenario::lavaTray;
using scenario::Level;
using State = GameController::StateGame;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

// ---- gold in lava

struct GoldLavaCase {
    const char* name;
    float heroWinsAfter;  // seconds after the gold is swallowed; < 0: never
    State final;
};
// GoogleTest finds this by argument type and prints the case's name in messages instead of its raw
// bytes.
void PrintTo(const GoldLavaCase& c, std::ostream* os) { *os << c.name; }

class GoldInLava : public ::testing::TestWithParam<GoldLavaCase> {};

TEST_P(GoldInLava, LosesAfterTheDelayUnlessTheHeroWinsFirst) {
    Level lv(kFloorMap);
    lavaTray(lv, 0);
    eng::GameObject* gold = lv.place("Prefab/Gold", {0, 1.0f});
    // Swallowed gold is switched off, and runUntil returns on the first frame that shows it, so
    // the delay below is counted from the swallowing.
    ASSERT_TRUE(lv.runUntil([&] { return !gold->activeSelf(); }, 2.0f));
    // Gone at once, a burst where it was; the level is not lost yet.
    EXPECT_TRUE(GameController::Instance->isLose);
    // An ASSERT, because the next check reads element 0 of the list and needs it to exist.
    ASSERT_EQ(lv.bursts(), 1);
    EXPECT_LT((lv.pooledInUse("ParticleStone")[0]->transform().position() - gold->transform().position()).length(),
              0.01f);
    // isLose is already set while the state is still Begin; in this gap the hero can still win.
    EXPECT_EQ(lv.state(), State::Begin);

    const float win = GetParam().heroWinsAfter;
    if (win >= 0) {
        lv.run(win);
        lv.hero()->HeroWin();
    }
    // Both cases stand at 1.8 s after the swallowing once this has run: without a win max(-1, 0)
    // takes nothing off, and with a win at 1 s the remaining 0.8 s is run.
    lv.run(1.8f - std::max(win, 0.0f));
    if (win < 0) {
        EXPECT_EQ(lv.state(), State::Begin) << "lost before the delay ran out";
    }
    // Now at 2.3 s, so the delayed loss has to come between 1.8 and 2.3 s. After a win the same
    // wait shows that the pending loss does not replace it.
    lv.run(0.5f);
    EXPECT_EQ(lv.state(), GetParam().final);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, GoldInLava,
                         ::testing::Values(GoldLavaCase{"no_win", -1, State::Lose},
                                           GoldLavaCase{"hero_wins_after_1s", 1.0f, State::Win}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- gold or the chest landing on the ground

struct LandingCase {
    // Must begin with "Prefab/", because the test names are made by cutting off its first 7
    // characters.
    const char* templ;
    bool pinsGoneBeforeLanding;
};
void PrintTo(const LandingCase& c, std::ostream* os) {
    *os << c.templ << (c.pinsGoneBeforeLanding ? " pins gone" : " pin left");
}

class GoalLandsOnGround : public ::testing::TestWithParam<LandingCase> {};

TEST_P(GoalLandsOnGround, StartsTheHeroOnlyOnceTheWinningPinsAreGone) {
    Level lv(kFloorMap);
    // The centre at -0.25 and a height of 0.5 put the top of the ground at y = 0.
    eng::GameObject* ground = lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {3, 0.5f});
    ground->addComponent<GroundMap>();
    eng::GameObject* blocking = lv.box("BlockingPin", lv.layer("Pin"), {-3, 1}, {0.16f, 2}, "KeyTop", true);
    // Replaces the map's list, so this pin is the only one the hero waits for. It stands at x =
    // -3, out of the way of the goal falling at x = 0.
    lv.map().lstKeyWin = {blocking};
    // Carries the goal until the test drops it. It is not in lstKeyWin, so removing it does not
    // count as removing a winning pin.
    eng::GameObject* holder = lv.box("HolderPin", lv.layer("Pin"), {0, 1.2f}, {1.2f, 0.16f}, "KeyLeft", true);
    eng::GameObject* goal = lv.place(GetParam().templ, {0, 1.6f});
    // Time for the goal to come to rest on the holder; touching a pin must not set the hero off.
    lv.run(0.5f);
    ASSERT_FALSE(lv.hero()->isRun);

    // Has to come before the holder is removed, so that no winning pin is left when the goal
    // touches the ground.
    if (GetParam().pinsGoneBeforeLanding) blocking->setActive(false);
    holder->setActive(false);
    lv.run(1.0f);
    ASSERT_LT(goal->transform().position().y, 0.3f) << "it did not land";
    EXPECT_EQ(lv.hero()->isRun, GetParam().pinsGoneBeforeLanding);

    if (!GetParam().pinsGoneBeforeLanding) {
        // A later landing, once the pins are gone, does start him.
        blocking->setActive(false);
        // Lifted to y = 1 and stopped, so that the goal leaves the ground and makes a new contact
        // when it falls again.
        goal->transform().setPosition({0, 1.0f, 0});
        goal->getComponent<eng::RigidBody>()->setVelocity({0, 0});
        lv.run(1.0f);
        EXPECT_TRUE(lv.hero()->isRun);
    }
}

INSTANTIATE_TEST_SUITE_P(Goals, GoalLandsOnGround,
                         ::testing::Values(LandingCase{"Prefab/Gold", true}, LandingCase{"Prefab/Gold", false},
                                           LandingCase{"Prefab/Chest", true}, LandingCase{"Prefab/Chest", false}),
                         [](const auto& info) {
                             // Skips "Prefab/", so "Prefab/Gold" becomes "Gold_pins_gone";
                             // GoogleTest does not accept a slash in these names.
                             return std::string(info.param.templ + 7) +
                                    (info.param.pinsGoneBeforeLanding ? "_pins_gone" : "_pin_left");
                         });

TEST(GroundMap, IgnoresOtherObjectsLanding) {
    Level lv(kFloorMap);
    eng::GameObject* ground = lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {3, 0.5f});
    ground->addComponent<GroundMap>();
    eng::GameObject* stone = lv.place("Prefab/StoneBoulder", {0, 1.0f});
    lv.run(1.5f);
    // Proves that the stone came down; without it a hero standing still would prove nothing.
    ASSERT_LT(stone->transform().position().y, 0.5f);
    EXPECT_FALSE(lv.hero()->isRun);
}

// ---- the chest

TEST(Chest, DeadlyOnARopeAndLandsOnTheFirstOtherContact) {
    Level lv(kFloorMap);
    // This ground has no GroundMap, so the chest's landing has to be noticed without one.
    lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {3, 0.5f});
    eng::GameObject* rope = lv.box("Rope", 0, {0, 2.0f}, {0.9f, 0.1f}, "Cord");
    eng::GameObject* chest = lv.place("Prefab/Chest", {0, 2.06f});
    lv.run(1.0f);
    // The tag carries the deadly state: "StoneDrop" until the chest has landed, "Untagged"
    // afterwards.
    EXPECT_EQ(chest->tag, "StoneDrop") << "a rope is not a landing";
    EXPECT_EQ(lv.sounds("chestDrop"), 0);

    rope->setActive(false);
    lv.run(1.0f);
    EXPECT_EQ(chest->tag, "Untagged");
    EXPECT_EQ(lv.sounds("chestDrop"), 1);
    EXPECT_EQ(lv.state(), State::Begin);
}

// What a chest falls on while still deadly.
TEST(Chest, FallingKillsThePrincessBelow) {
    Level lv(kFloorMap);
    lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {3, 0.5f});
    // The spawn point is switched on before InssPrince() is called, and the instance is checked
    // before the chest is dropped because the expectations at the end dereference it.
    lv.map().spawnPrince->setActive(true);
    lv.map().InssPrince();
    ASSERT_NE(PrincessControl::Instance, nullptr);
    eng::GameObject* rope = lv.box("Rope", 0, {0, 2.5f}, {0.9f, 0.1f}, "Cord");
    lv.place("Prefab/Chest", {0, 2.56f});
    lv.run(0.5f);
    rope->setActive(false);
    lv.run(1.0f);
    EXPECT_TRUE(PrincessControl::Instance->isDie);
    EXPECT_EQ(lv.state(), State::Lose);
}

// The hero takes the chest by its name before anything else: one that falls on him is
// reached, not deadly.
TEST(Chest, FallingOnTheHeroIsReached) {
    Level lv(kFloorMap);
    // The rope and chest are placed relative to the hero, so the fall hits him wherever the map
    // spawns him.
    eng::Vec3 at = lv.hero()->transform().position();
    eng::GameObject* rope = lv.box("Rope", 0, {at.x, at.y + 2.5f}, {0.9f, 0.1f}, "Cord");
    lv.place("Prefab/Chest", {at.x, at.y + 2.56f});
    lv.run(0.5f);
    rope->setActive(false);
    lv.run(1.0f);
    EXPECT_FALSE(lv.hero()->isDie);
    EXPECT_EQ(lv.state(), State::Win);
}

struct ChestLavaCase {
    const char* name;
    bool withStoneDrop;  // maps whose chest rests on a pin give it StoneDrop as well
    // The hero has won before the chest reaches the lava, so its loss must not count.
    bool decidedBefore;
};
void PrintTo(const ChestLavaCase& c, std::ostream* os) { *os << c.name; }

class ChestInLava : public ::testing::TestWithParam<ChestLavaCase> {};

TEST_P(ChestInLava, LosesTheLevelOnce) {
    Level lv(kFloorMap);
    lavaTray(lv, 0);
    eng::GameObject* chest = lv.place("Prefab/Chest", {0, 1.2f});
    if (GetParam().withStoneDrop) chest->addComponent<StoneDrop>();
    auto* control = chest->getComponent<ChestControl>();
    if (GetParam().decidedBefore) lv.hero()->HeroWin();

    // The sound marks the first touch of lava. runUntil stops on that frame, so the checks below
    // see the state before any further time passes.
    ASSERT_TRUE(lv.runUntil([&] { return lv.sounds("chestDrop") > 0; }, 2.0f));
    if (GetParam().decidedBefore) {
        EXPECT_EQ(lv.state(), State::Win);
        EXPECT_FALSE(control->isDie);
    } else {
        // At once, not after a delay.
        EXPECT_EQ(lv.state(), State::Lose);
        EXPECT_TRUE(control->isDie);
    }
    // It sinks on through more lava; the lose panel takes one heart, not one per touch.
    lv.run(3.0f);
    // Level starts each test with 3 hearts: one loss leaves 2, and a level already won keeps all
    // 3.
    EXPECT_EQ(DataParam::healthcount, GetParam().decidedBefore ? 3 : 2);
    // Unlike gold, the chest is not switched off by lava.
    EXPECT_TRUE(chest->activeSelf());
    // A second sound shows that lava was touched again, which is what gives the heart count above
    // its meaning.
    EXPECT_GE(lv.sounds("chestDrop"), 2);
}

INSTANTIATE_TEST_SUITE_P(Chests, ChestInLava,
                         ::testing::Values(ChestLavaCase{"plain", false, false},
                                           ChestLavaCase{"with_stone_drop", true, false},
                                           ChestLavaCase{"after_a_win", false, true},
                                           ChestLavaCase{"with_stone_drop_after_a_win", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
