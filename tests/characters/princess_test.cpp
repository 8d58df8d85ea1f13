// The princess: rescued when the hero reaches her, killed by lava, falling stones and attack
// boxes while the level is undecided, immune to gas, and left alone once the level is decided.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "characters/PrincessControl.h"
#include "engine/anim/animator.h"
#include "engine/physics/rigid_body.h"
#include "materials/GasControl.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;
using State = GameController::StateGame;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

// A level with the princess standing at x = 0.
PrincessControl* princess(Level& lv) {
    // The box is centred at y = -0.25 and is 0.5 high, so its top, where everyone stands, is at y
    // = 0.
    lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {16, 0.5f});
    lv.map().spawnPrince->setActive(true);
    lv.map().InssPrince();
    lv.run(0.3f);
    // A fatal assertion cannot be used in a function that returns a value, so this only records
    // the failure; callers check the pointer for null before using it.
    if (!PrincessControl::Instance) ADD_FAILURE() << "no princess was placed";
    return PrincessControl::Instance;
}

void moveHero(Level& lv, eng::Vec2 at) {
    lv.hero()->transform().setPosition({at, 0});
    // Speed left over from falling or walking would otherwise carry him away from the spot.
    lv.hero()->ri2d->setVelocity({0, 0});
}

TEST(Princess, PlacedFromThePoolOnHerSpawnPointAndWaiting) {
    Level lv(kFloorMap);
    // The spawn point is mirrored before princess() places her, because she takes over its scale
    // at that moment.
    lv.map().spawnPrince->transform().setLocalScale({-1, 1, 1});
    PrincessControl* p = princess(lv);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->gameObject().tag, "Princess");
    EXPECT_EQ(p->gameObject().layer, lv.layer("Princess"));
    EXPECT_EQ(p->transform().localScale().x, -1.0f);
    EXPECT_NEAR(p->transform().position().x, 0.0f, 0.01f);
    EXPECT_EQ(p->allAnim->getInteger("TypeStatus"), 0);
    EXPECT_FALSE(p->isDie);
}

TEST(Princess, RescuedWhenTheHeroReachesHer) {
    Level lv(kFloorMap);
    PrincessControl* p = princess(lv);
    ASSERT_NE(p, nullptr);
    moveHero(lv, {0.5f, 0.02f});
    lv.run(0.2f);
    EXPECT_EQ(p->allAnim->getInteger("TypeStatus"), 1);
    EXPECT_GE(lv.sounds("rescueprincess"), 1);
    EXPECT_FALSE(p->isDie);
    // The hero's own touch wins the level.
    EXPECT_EQ(lv.state(), State::Win);
}

// The drop runs once she is standing, and the lethal flag describes an undecided level only.
struct HazardCase {
    const char* name;
    std::function<void(Level&)> drop;  // falls on her from above
    bool lethal;
};

const HazardCase kHazards[] = {
    {"lava",
     [](Level& lv) {
         // Eight drops fall in two rows of four. For i = 5 the column is 1 and the row is 1,
         // giving x = -0.09 and y = 1.73.
         for (int i = 0; i < 8; ++i)
             lv.place("Prefab/LavaParticle",
                      {-0.21f + 0.12f * static_cast<float>(i % 4), 1.6f + 0.13f * static_cast<float>(i / 4)});
     },
     true},
    {"falling_stone",
     [](Level& lv) {
         // The tag alone makes this boulder deadly: the resting_stone row drops the same prefab
         // from the same height without it, and she survives.
         lv.place("Prefab/StoneBoulder", {0, 1.8f})->tag = "StoneDrop";
     },
     true},
    {"gas",
     [](Level& lv) {
         lv.place("Prefab/Gas", {0, 1.6f})->getComponent<GasControl>()->timeFly = 8;
     },
     false},
    {"resting_stone",
     [](Level& lv) {
         lv.place("Prefab/StoneBoulder", {0, 1.8f});
     },
     false},
};

struct DeathCase {
    HazardCase hazard;
    bool decided;  // the hero has already won
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it must stay
// in the same namespace as DeathCase.
void PrintTo(const DeathCase& c, std::ostream* os) { *os << c.hazard.name << (c.decided ? " after a win" : ""); }

class PrincessHazard : public ::testing::TestWithParam<DeathCase> {};

TEST_P(PrincessHazard, KillsOnlyWhileTheLevelIsUndecided) {
    Level lv(kFloorMap);
    PrincessControl* p = princess(lv);
    ASSERT_NE(p, nullptr);
    // The win is declared directly, before the hazard is dropped, so the level is decided by the
    // time anything can touch her.
    if (GetParam().decided) lv.hero()->HeroWin();
    GetParam().hazard.drop(lv);
    lv.run(4.0f);
    const bool dies = GetParam().hazard.lethal && !GetParam().decided;
    EXPECT_EQ(p->isDie, dies);
    EXPECT_EQ(p->allAnim->getBool("isDie"), dies);
    EXPECT_EQ(lv.sounds("princessDie"), dies ? 1 : 0);
    // There are three outcomes: her death loses the level, an earlier win stands, and a harmless
    // hazard leaves it at Begin.
    EXPECT_EQ(lv.state(), dies ? State::Lose : (GetParam().decided ? State::Win : State::Begin));
}

// Each hazard is paired with both level states, so four hazards give eight cases.
std::vector<DeathCase> deathCases() {
    std::vector<DeathCase> out;
    for (const auto& h : kHazards)
        for (bool decided : {false, true}) out.push_back({h, decided});
    return out;
}

// Test names may hold only letters, digits and underscores and must be unique, so hazard names use
// underscores and the suffix separates the two cases of each hazard.
INSTANTIATE_TEST_SUITE_P(Hazards, PrincessHazard, ::testing::ValuesIn(deathCases()), [](const auto& info) {
    return std::string(info.param.hazard.name) + (info.param.decided ? "_after_a_win" : "");
});

TEST(Princess, DeadSheIgnoresTheHeroAndTheLevelStaysLost) {
    Level lv(kFloorMap);
    PrincessControl* p = princess(lv);
    ASSERT_NE(p, nullptr);
    // Index 0 is the lava row, so reordering the table would change what kills her here.
    kHazards[0].drop(lv);
    ASSERT_TRUE(lv.runUntil([&] { return p->isDie; }, 3.0f));
    EXPECT_EQ(lv.state(), State::Lose);

    moveHero(lv, {0.5f, 0.02f});
    lv.run(0.3f);
    EXPECT_EQ(p->allAnim->getInteger("TypeStatus"), 0);
    EXPECT_EQ(lv.sounds("rescueprincess"), 0);
    EXPECT_EQ(lv.state(), State::Lose);
}

}  // namespace
