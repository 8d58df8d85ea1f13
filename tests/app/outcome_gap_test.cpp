// The moment between a level's outcome and its result panel, played from the real play scene
// through the real input: the HUD leaves, and what a quick finger taps where its buttons were
// neither replays a level lost with the last heart nor leaves a won one unpaid.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "level/GameController.h"
#include "level/LevelSolution.h"
#include "level/MapController.h"
#include "support/test_engine.h"

namespace {

using State = GameController::StateGame;

class OutcomeGap : public ::testing::Test {
protected:
    testing_support::TestEngine t;

    void frame() { t->frame(1.0f / 60); }
    bool runUntil(const std::function<bool()>& done, float seconds) {
        const double end = t->time().time + seconds;
        while (t->time().time < end) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    void wait(float seconds) {
        runUntil([] { return false; }, seconds);
    }

    // Loads the play scene on a level with this many hearts and waits for its map and HUD.
    void start(int level, int hearts) {
        DataParam::currentlevel = level - 1;
        DataParam::currenProcess = 0;
        DataParam::tutorial = 2;
        DataParam::healthcount = hearts;
        DataParam::totalGold = 0;
        t->prefs().setInt(DataParam::COUNTHEALTH, hearts);
        if (!eng::DrawSystem::of(*t)) eng::installDrawing(*t);
        ASSERT_TRUE(t->loadSceneNow("PlayGame"));
        ASSERT_TRUE(runUntil(
            [] { return MapController::Instance && GameController::Instance && GameController::Instance->objPlayer; },
            3));
        wait(0.5f);  // the HUD has come in
        gc = GameController::Instance;
    }

    // The HUD's button with this binding (not the result panels').
    eng::Button* hudButton(const std::string& binding) {
        eng::Button* found = nullptr;
        if (!gc || !gc->animUIingame) return nullptr;
        for (auto* b : gc->animUIingame->gameObject().getComponentsInChildren<eng::Button>())
            if (b->onClick == binding) found = b;
        return found;
    }
    eng::Vec2 centreOf(eng::Button* b) { return eng::UiSystem::current()->screenRectOf(b->gameObject()).center(); }

    void tapAt(eng::Vec2 at) {
        eng::Input::current()->pointerDown(at.x, at.y);
        frame();
        eng::Input::current()->pointerUp(at.x, at.y);
        frame();
    }

    // Presses each pin at the middle of its drawn bar and swipes toward its grip.
    void pull(const std::vector<std::string>& pins) {
        for (const auto& name : pins) {
            if (&name != &pins.front()) wait(1.0f);
            eng::GameObject* pin = MapController::Instance->gameObject().find(name);
            ASSERT_NE(pin, nullptr) << name;
            std::optional<eng::Vec2> at;
            ASSERT_TRUE(runUntil([&] { return (at = app::pressPointOf(*t, *pin)).has_value(); }, 5)) << name;
            auto dir = app::swipeDirectionOf(*t, *pin);
            ASSERT_TRUE(dir) << name;
            const eng::Vec2 from = eng::Camera::main()->worldToScreen(*at);
            auto* in = eng::Input::current();
            in->pointerDown(from.x, from.y);
            frame();
            for (int i = 1; i <= 4; ++i) {
                const eng::Vec2 p = from + *dir * (30.0f * static_cast<float>(i));
                in->pointerMove(p.x, p.y);
                frame();
            }
            in->pointerUp(from.x + dir->x * 150, from.y + dir->y * 150);
            frame();
        }
    }

    const LevelSolution& solution() { return *MapController::Instance->gameObject().getComponent<LevelSolution>(); }

    GameController* gc = nullptr;
};

TEST_F(OutcomeGap, RetryTappedAfterTheLastHeartIsLostDoesNotStartTheLevel) {
    start(102, 1);
    eng::Button* retry = hudButton("GameController.BtnReplay");
    ASSERT_NE(retry, nullptr);
    const eng::Vec2 where = centreOf(retry);
    ASSERT_EQ(eng::UiSystem::current()->buttonAt(where), retry) << "the HUD is up and takes the tap";
    pull(solution().losing);
    ASSERT_TRUE(runUntil([] { return GameController::stateGame == State::Lose; }, 30));
    // Tapped again and again where Retry was, before and after the lose panel comes.
    for (int i = 0; i < 8; ++i) {
        tapAt(where);
        EXPECT_FALSE(gc->loadingPanel->activeSelf()) << "tap " << i;
        if (i == 2) {
            // The panel is not up yet, and the HUD has already left.
            EXPECT_FALSE(gc->losePanel->activeSelf());
            EXPECT_NE(eng::UiSystem::current()->buttonAt(where), retry);
        }
        wait(0.3f);
    }
    ASSERT_TRUE(gc->losePanel->activeSelf());
    EXPECT_EQ(DataParam::healthcount, 0);
    wait(2.0f);
    EXPECT_EQ(GameController::Instance, gc) << "the level was not loaded again";
    EXPECT_EQ(GameController::stateGame, State::Lose);
}

TEST_F(OutcomeGap, HomeTappedRightAfterAWinWaitsForThePayment) {
    start(68, 3);
    eng::Button* home = hudButton("GameController.BtnHome");
    ASSERT_NE(home, nullptr);
    const eng::Vec2 where = centreOf(home);
    pull(solution().solution);
    ASSERT_TRUE(runUntil([] { return GameController::stateGame == State::Win; }, 30));
    tapAt(where);
    EXPECT_FALSE(gc->loadingPanel->activeSelf());
    EXPECT_EQ(DataParam::currentlevel, 67);
    ASSERT_TRUE(runUntil([&] { return gc->victoryPanel->activeSelf(); }, 3));
    EXPECT_GT(DataParam::totalGold, 0) << "paid when the panel came";
}

}  // namespace
