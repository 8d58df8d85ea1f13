// Every way to lose a level records its cause where the loss is decided, and the lose panel's
// line names it.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "characters/PrincessControl.h"
#include "engine/physics/box_collider.h"
#include "level/LevelLoss.h"
#include "materials/GasControl.h"
#include "materials/scenario.h"

namespace {

using scenario::lavaTray;
using scenario::Level;
using State = GameController::StateGame;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

// Hazards are placed relative to this point, so they do not depend on where the map spawns the
// hero.
eng::Vec2 heroAt(Level& lv) { return lv.hero()->transform().position().xy(); }

struct LossCase {
    const char* name;
    // Sets up the danger in a running level; the test itself then runs the frames until the level
    // is lost.
    std::function<void(Level&)> hazard;
    LossCause cause;
    const char* line;  // what the panel says, in words a player reads
};
void PrintTo(const LossCase& c, std::ostream* os) { *os << c.name; }

const LossCase kLosses[] = {
    {"hero_in_lava",
     [](Level& lv) {
         const eng::Vec2 h = heroAt(lv);
         // Two rows of four drops above the hero: i % 4 picks the column and i / 4 the row, so i =
         // 5 lies at x - 0.08, y + 1.33.
         for (int i = 0; i < 8; ++i)
             lv.place("Prefab/LavaParticle", h + eng::Vec2{-0.2f + 0.12f * static_cast<float>(i % 4),
                                                           1.2f + 0.13f * static_cast<float>(i / 4)});
     },
     LossCause::HeroInLava, "lava"},
    {"hero_under_a_falling_stone",
     [](Level& lv) {
         // Tagged by hand before any frame runs, so the stone already counts as falling when it
         // reaches him.
         lv.place("Prefab/StoneBoulder", heroAt(lv) + eng::Vec2{0, 1.6f})->tag = "StoneDrop";
     },
     LossCause::HeroCrushed, "crushed"},
    {"hero_in_gas",
     [](Level& lv) {
         // The test waits 4 s at most, so a period of 8 s never gets to its last 2 s, where the
         // cloud would tumble or be pushed up.
         lv.place("Prefab/Gas", heroAt(lv) + eng::Vec2{0, 0.5f})->getComponent<GasControl>()->timeFly = 8;
     },
     LossCause::HeroGassed, "gas"},
    {"hero_caught_by_an_enemy",
     [](Level& lv) {
         // No enemy is needed: a box with the attack's tag stands in for the blow.
         eng::GameObject* o = lv.engine().createObject("Attack", &lv.mapRoot());
         o->tag = "BoxEneAtk";
         o->transform().setPosition({heroAt(lv) + eng::Vec2{0, 0.4f}, 0});
         eng::ColliderDef d;
         // A trigger reports the overlap without pushing the hero away.
         d.isTrigger = true;
         o->addComponent<eng::BoxCollider>(eng::Vec2{0.4f, 0.4f}, d);
     },
     LossCause::HeroCaught, "enemy"},
    {"gold_in_lava",
     [](Level& lv) {
         lavaTray(lv, 0);
         lv.place("Prefab/Gold", {0, 1.0f});
     },
     LossCause::GoldInLava, "gold"},
    {"chest_in_lava",
     [](Level& lv) {
         lavaTray(lv, 0);
         lv.place("Prefab/Chest", {0, 1.2f});
     },
     LossCause::ChestInLava, "chest"},
    {"princess_under_a_falling_stone",
     [](Level& lv) {
         lv.box("Ground", lv.layer("Ground"), {0, -0.25f}, {16, 0.5f});
         lv.map().spawnPrince->setActive(true);
         lv.map().InssPrince();
         // Lets the princess settle on the ground before the stone is dropped over her.
         lv.run(0.3f);
         ASSERT_NE(PrincessControl::Instance, nullptr);
         lv.place("Prefab/StoneBoulder", {0, 1.8f})->tag = "StoneDrop";
     },
     LossCause::PrincessDied, "princess"},
};

class LossCauses : public ::testing::TestWithParam<LossCase> {};

TEST_P(LossCauses, TheLossRecordsItsCauseAndThePanelLineNamesIt) {
    Level lv(kFloorMap);
    // The cause is read through a static call, so one left over from an earlier level would show
    // here.
    EXPECT_EQ(LevelLoss::cause(), LossCause::None) << "a new level starts without a cause";
    GetParam().hazard(lv);
    ASSERT_TRUE(lv.runUntil([&] { return lv.state() == State::Lose; }, 4.0f)) << "the level was not lost";
    EXPECT_EQ(LevelLoss::cause(), GetParam().cause);
    // Looks for one word only, in matching case, so the rest of the line can be reworded freely.
    EXPECT_NE(std::string(lossLine(LevelLoss::cause())).find(GetParam().line), std::string::npos)
        << lossLine(LevelLoss::cause());
    // Later touches do not rewrite it.
    lv.run(1.0f);
    EXPECT_EQ(LevelLoss::cause(), GetParam().cause);
}

INSTANTIATE_TEST_SUITE_P(Ways, LossCauses, ::testing::ValuesIn(kLosses),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LossCauses, AWonLevelRecordsNoCause) {
    Level lv(kFloorMap);
    // The win comes first; the drops below are laid out as in the hero_in_lava case, which loses a
    // level still undecided.
    lv.hero()->HeroWin();
    const eng::Vec2 h = heroAt(lv);
    for (int i = 0; i < 8; ++i)
        lv.place("Prefab/LavaParticle",
                 h + eng::Vec2{-0.2f + 0.12f * static_cast<float>(i % 4), 1.2f + 0.13f * static_cast<float>(i / 4)});
    lv.run(2.0f);
    EXPECT_EQ(lv.state(), State::Win);
    EXPECT_EQ(LevelLoss::cause(), LossCause::None);
    // Without a cause the line is an empty string and not null, which EXPECT_STREQ tells apart.
    EXPECT_STREQ(lossLine(LevelLoss::cause()), "");
}

}  // namespace
