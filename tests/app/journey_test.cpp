#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>

#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "frontend/MenuController.h"
#include "level/GameController.h"
#include "level/LevelLoss.h"
#include "level/LevelSolution.h"
#include "level/MapController.h"
#include "pins/KeyControl.h"
#include "support/test_engine.h"

namespace {

using testing_support::TestEngine;

// The whole loop a player goes through, with the real scenes, content and input.
class Journey : public ::testing::Test {
protected:
    explicit Journey(std::uint64_t seed = 1) : t(testing_support::gameContent(), seed) {}
    TestEngine t;

    bool runUntil(const std::function<bool()>& done, float seconds) {
        const double end = t->time().time + seconds;
        while (t->time().time < end) {
            t->frame(1.0f / 60);
            if (done()) return true;
        }
        return false;
    }

    // The topmost live button with this binding (later in the hierarchy draws on top).
    eng::Button* button(const std::string& binding) {
        eng::Button* found = nullptr;
        t->forEachRoot([&](eng::GameObject& r) {
            for (auto* b : r.getComponentsInChildren<eng::Button>())
                if (b->onClick == binding && b->isActiveAndEnabled()) found = b;
        });
        return found;
    }

    bool tap(const std::string& binding) {
        eng::Button* b = button(binding);
        if (!b) return false;
        const eng::Vec2 at = eng::UiSystem::current()->screenRectOf(b->gameObject()).center();
        eng::Input::current()->pointerDown(at.x, at.y);
        t->frame(1.0f / 60);
        eng::Input::current()->pointerUp(at.x, at.y);
        t->frame(1.0f / 60);
        return true;
    }

    // Presses on the pin and swipes the way its tag says it is pulled.
    bool swipe(const std::string& pinName) {
        eng::GameObject* pin = MapController::Instance ? MapController::Instance->gameObject().find(pinName) : nullptr;
        if (!pin) return false;
        std::optional<eng::Vec2> at;
        // The lesson keeps a pin covered until its step comes.
        if (!runUntil([&] { return (at = app::pressPointOf(*t.engine, *pin)).has_value(); }, 10)) return false;
        eng::Vec2 dir = pin->tag == "KeyTop"      ? eng::Vec2{0, 1}
                        : pin->tag == "KeyBottom" ? eng::Vec2{0, -1}
                        : pin->tag == "KeyLeft"   ? eng::Vec2{-1, 0}
                                                  : eng::Vec2{1, 0};
        const eng::Vec2 from = eng::Camera::main()->worldToScreen(*at);
        auto* in = eng::Input::current();
        in->pointerDown(from.x, from.y);
        t->frame(1.0f / 60);
        for (int i = 1; i <= 6; ++i) {
            const eng::Vec2 p = from + dir * (30.0f * static_cast<float>(i));
            in->pointerMove(p.x, p.y);
            t->frame(1.0f / 60);
        }
        in->pointerUp(from.x + dir.x * 200, from.y + dir.y * 200);
        t->frame(1.0f / 60);
        return true;
    }
};

TEST_F(Journey, MenuPlayWinNextAndHomeAdvanceTheLevelLineAndTheStore) {
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    runUntil([] { return false; }, 0.5f);
    ASSERT_TRUE(tap("MenuController.BtnPlayGame"));
    ASSERT_TRUE(runUntil([&] { return t->activeSceneName() == "PlayGame" && MapController::Instance; }, 10));

    auto* sol = MapController::Instance->gameObject().getComponent<LevelSolution>();
    ASSERT_NE(sol, nullptr);
    for (const auto& pin : sol->solution) {
        ASSERT_TRUE(swipe(pin)) << pin;
        runUntil([] { return false; }, 1.0f);
    }
    ASSERT_TRUE(runUntil([] { return GameController::stateGame == GameController::StateGame::Win; }, 30));
    GameController* won = GameController::Instance;
    // The victory panel comes after 2 s and the count-up pays one gold a frame.
    ASSERT_TRUE(runUntil([&] { return won->victoryPanel && won->victoryPanel->activeInHierarchy(); }, 5));
    runUntil([] { return false; }, 3.0f);
    const int goldAfterWin = DataParam::totalGold;
    EXPECT_GT(goldAfterWin, 0);

    ASSERT_TRUE(tap("GameController.BtnNextLevel"));
    ASSERT_TRUE(runUntil(
        [&] { return GameController::Instance && GameController::Instance != won && MapController::Instance; }, 10));
    EXPECT_EQ(DataParam::currentlevel, 1);
    EXPECT_EQ(GameController::stateGame, GameController::StateGame::Begin);

    ASSERT_TRUE(tap("GameController.BtnHome"));
    ASSERT_TRUE(runUntil([&] { return t->activeSceneName() == "MainMenu" && MenuController::mc; }, 10));
    runUntil([] { return false; }, 0.5f);
    ASSERT_NE(MenuController::mc->txtLevel, nullptr);
    EXPECT_NE(MenuController::mc->txtLevel->text.find("2/125"), std::string::npos)
        << MenuController::mc->txtLevel->text;

    t->notifyPause(true);
    eng::PrefStore disk(t.data.path() / "prefs.json");
    disk.load();
    EXPECT_EQ(disk.getInt(DataParam::CURRENTLEVEL), 1);
    EXPECT_EQ(disk.getInt(DataParam::GOLD), goldAfterWin);
}

// Every level is won from the menu, through the loading panel, by its stored solution, every pin
// pressed at the middle of its drawn bar and swiped toward its grip: the way a player meets it,
// not only the way the level checker starts it. Gas drifts and tumbles by the engine's random
// draws, so each level is played with a few seeds.
class CloseLevels : public Journey, public ::testing::WithParamInterface<std::tuple<int, std::uint64_t>> {
protected:
    CloseLevels() : Journey(std::get<1>(GetParam())) {}

    bool pull(const std::string& pinName) {
        eng::GameObject* pin = MapController::Instance ? MapController::Instance->gameObject().find(pinName) : nullptr;
        if (!pin) return false;
        std::optional<eng::Vec2> at;
        // As a player does, he waits for a pin still sliding to its stop before pulling it again.
        auto* key = pin->getComponent<KeyControl>();
        if (!runUntil([&] { return !(key && key->canMove) && (at = app::pressPointOf(*t.engine, *pin)).has_value(); },
                      10))
            return false;
        std::string why;
        auto dir = app::swipeDirectionOf(*t.engine, *pin, &why);
        if (!dir) {
            ADD_FAILURE() << pinName << ": " << why;
            return false;
        }
        const eng::Vec2 from = eng::Camera::main()->worldToScreen(*at);
        auto* in = eng::Input::current();
        in->pointerDown(from.x, from.y);
        t->frame(1.0f / 60);
        for (int i = 1; i <= 4; ++i) {
            const eng::Vec2 p = from + *dir * (30.0f * static_cast<float>(i));
            in->pointerMove(p.x, p.y);
            t->frame(1.0f / 60);
        }
        in->pointerUp(from.x + dir->x * 150, from.y + dir->y * 150);
        t->frame(1.0f / 60);
        return true;
    }
};

TEST_P(CloseLevels, WonFromTheMenuByPressingEachPinWhereItIsDrawn) {
    const int level = std::get<0>(GetParam());
    // A player who has come this far: not a first run, the lesson done, hearts to spare.
    t->prefs().setString(DataParam::USERNAME, DataParam::kFirstRunUserName);
    t->prefs().setInt(DataParam::CURRENTLEVEL, level - 1);
    t->prefs().setInt(DataParam::TUTORIAL, 2);
    t->prefs().setInt(DataParam::COUNTHEALTH, 3);
    DataParam::currentlevel = level - 1;
    DataParam::tutorial = 2;
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    runUntil([] { return false; }, 0.5f);
    ASSERT_TRUE(tap("MenuController.BtnPlayGame"));
    ASSERT_TRUE(runUntil([&] { return t->activeSceneName() == "PlayGame" && MapController::Instance; }, 10));
    ASSERT_EQ(DataParam::levelNumber(), level);
    runUntil([] { return false; }, 1.0f);
    auto* sol = MapController::Instance->gameObject().getComponent<LevelSolution>();
    ASSERT_NE(sol, nullptr);
    for (const auto& pin : sol->solution) {
        ASSERT_TRUE(pull(pin)) << pin;
        runUntil([] { return GameController::stateGame != GameController::StateGame::Begin; }, 1.0f);
    }
    runUntil([] { return GameController::stateGame != GameController::StateGame::Begin; }, 30);
    EXPECT_EQ(GameController::stateGame, GameController::StateGame::Win)
        << "after " << t->time().time << " s, cause " << static_cast<int>(LevelLoss::cause());
}

INSTANTIATE_TEST_SUITE_P(Levels, CloseLevels,
                         ::testing::Combine(::testing::Range(1, DataParam::kLevelCount + 1),
                                            ::testing::Values(1u, 2u, 3u)));

}  // namespace
