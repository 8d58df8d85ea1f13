/*
 * Follows a level from its outcome to the next scene: delayed losses, level advance,
 * interstitials, Home, saving on pause and the loading panel. Each scene test first calls start()
 * with a record, then sets flags or calls the controller's button methods and lets frames pass.
 * Results are taken from the panels, from the preference file and from statics such as DataParam
 * and LoadingScene::scenes. Tests with several cases call start() again for each one. After a
 * scene change gc is stale and has to be fetched again from GameController::Instance.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.h"
#include "level_scene.h"

using level_scene::LevelScene;
using level_scene::Record;
using State = GameController::StateGame;

namespace {

class LevelFlow : public LevelScene {};

// ---------------------------------------------------------------- delayed loss

TEST_F(LevelFlow, GoldInLavaLosesTheLevelAboutTwoSecondsLaterOnce) {
    start();
    // Only the flag is set. It stays set, so later frames meet it again, and the loss must still
    // be reported once.
    gc->isLose = true;
    // Together with the 0.3 seconds allowed below, this puts the loss between about 1.9 and 2.2
    // seconds after the flag.
    seconds(1.9f);
    EXPECT_EQ(GameController::stateGame, State::Begin);
    ASSERT_TRUE(runUntil([] { return GameController::stateGame == State::Lose; }, 0.3f));
    seconds(3.0f);
    EXPECT_EQ(eventCount("lose_level_1"), 1) << "the loss is reported once although every frame re-tests it";
    EXPECT_TRUE(gc->losePanel->activeSelf());
    EXPECT_TRUE(gc->isLose) << "never cleared";
}

TEST_F(LevelFlow, WinDuringTheDelayedLossStands) {
    start();
    gc->isLose = true;
    seconds(1.0f);
    // The win comes one second into the two-second delay. The three seconds that follow run well
    // past the moment the loss would have landed.
    win();
    seconds(3.0f);
    EXPECT_EQ(GameController::stateGame, State::Win);
    EXPECT_EQ(eventCount("lose_level_1"), 0);
    EXPECT_TRUE(gc->victoryPanel->activeSelf());
    EXPECT_FALSE(gc->losePanel->activeSelf());
}

TEST_F(LevelFlow, LossFirstIsNotReportedAgainByTheDelayedLoss) {
    start();
    gc->isLose = true;
    // The level is lost at once by another route while the delayed loss is still pending; when its
    // time comes it must not count a second time.
    lethalHit();
    seconds(3.0f);
    EXPECT_EQ(eventCount("lose_level_1"), 1);
}

// ---------------------------------------------------------------- level advance

struct AdvanceCase {
    // Both are indexes from 0: levels run to 124 and the strip to 4.
    int level, process;
    int nextLevel, nextProcess;
};

TEST_F(LevelFlow, NextLevelAdvancesStopsAt125AndWrapsTheStrip) {
    // From {123, 4} the level moves to 124 and the strip wraps from 4 to 0. From {124, 2} the
    // level stays at the last index, but the strip still moves on to 3.
    const AdvanceCase cases[] = {
        {0, 0, 1, 1}, {122, 3, 123, 4}, {123, 4, 124, 0}, {124, 2, 124, 3}, {124, 4, 124, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level index " << c.level << " strip " << c.process);
        start({.currentlevel = c.level, .currenProcess = c.process});
        gc->BtnNextLevel();
        EXPECT_EQ(DataParam::currentlevel, c.nextLevel);
        EXPECT_EQ(DataParam::currenProcess, c.nextProcess);
        EXPECT_EQ(LoadingScene::scenes, "PlayGame");
        EXPECT_TRUE(gc->loadingPanel->activeSelf());
    }
}

TEST_F(LevelFlow, NextLevelReloadsThePlaySceneWithTheNewLevelAndAnEmptyStrip) {
    start({.currentlevel = 0, .currenProcess = 4});
    seconds(0.5f);
    // Kept only to be compared with the new instance; the object behind it goes away with the old
    // scene.
    GameController* first = gc;
    gc->BtnNextLevel();
    // Instance is tested for null first, as there may be no controller while the scenes change.
    ASSERT_TRUE(runUntil([&] { return GameController::Instance && GameController::Instance != first; }, 3.0f));
    gc = GameController::Instance;
    frames(1);
    EXPECT_EQ(text(gc->txtCurrenLevel), "Level 2");
    EXPECT_FLOAT_EQ(gc->processIngame->value, 0.0f);
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(active("Canvas/UIingame/Process/S" + std::to_string(i) + "/Mark"));
    EXPECT_TRUE(ObjectPooler::sharedInstance->pooledObjects.empty()) << "a fresh pool";
    EXPECT_EQ(LoadingScene::scenes, "PlayGame") << "kept across the change";
}

// ---------------------------------------------------------------- interstitial rule

TEST_F(LevelFlow, InterstitialRuleByLevel) {
    for (std::uint64_t seed : {1u, 7u, 12345u}) {
        // Two generators with the same seed. The rule draws from rng, and mirror is drawn from
        // only where the rule should draw, so one draw too many or too few puts them out of step.
        eng::Random rng(seed), mirror(seed);
        for (int n = 1; n <= 125; ++n) {
            const bool due = GameController::interstitialDue(n, rng);
            // This test comes before the multiples of five: level 5 is one, yet it is below 7 and
            // shows nothing.
            if (n < 7) {
                EXPECT_FALSE(due) << n;
            } else if (n % 5 == 0) {
                EXPECT_TRUE(due) << n;
            } else {
                EXPECT_EQ(due, mirror.range(0, 100) > 50) << n;
            }
        }
        // No draw was spent on levels 1..6 or multiples of five.
        EXPECT_EQ(rng.range(0, 1 << 30), mirror.range(0, 1 << 30));
    }
}

TEST_F(LevelFlow, InterstitialShareOfOtherLevelsIsNearHalf) {
    // The fixed seed gives the same share on every run.
    eng::Random rng(99);
    int shown = 0, tries = 0;
    for (int round = 0; round < 100; ++round)
        for (int n : {7, 8, 9, 11, 124}) {
            shown += GameController::interstitialDue(n, rng);
            ++tries;
        }
    // A draw from 0 to 99 is above 50 for 49 of 100 values, hence 0.49. With 500 tries, anything
    // from 205 to 285 shown passes.
    EXPECT_NEAR(static_cast<double>(shown) / tries, 0.49, 0.08);
}

struct ReplayCase {
    int level;
    int interstitials;
};

TEST_F(LevelFlow, ReplayShowsAnInterstitialOnlyWhenTheRuleSaysSo) {
    // These levels leave nothing to chance: 1 and 6 are below seven, 10 and 125 are multiples of
    // five.
    for (auto c : {ReplayCase{1, 0}, ReplayCase{6, 0}, ReplayCase{10, 1}, ReplayCase{125, 1}}) {
        SCOPED_TRACE(c.level);
        start({.currentlevel = c.level - 1});
        // Without a loaded ad, a count of zero would say nothing about the rule.
        ASSERT_TRUE(runUntil([this] { return ads()->isInterstitialReady(); }, 3.0f));
        // Only the difference is compared, so shows counted earlier do not matter.
        const int before = ads()->showCount(sdk::ads::AdFormat::Interstitial);
        gc->BtnReplay();
        EXPECT_EQ(ads()->showCount(sdk::ads::AdFormat::Interstitial) - before, c.interstitials);
        EXPECT_EQ(LoadingScene::scenes, "PlayGame");
        EXPECT_TRUE(gc->loadingPanel->activeSelf());
        EXPECT_EQ(DataParam::currentlevel, c.level - 1) << "replay keeps the level";
        EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
    }
}

// ---------------------------------------------------------------- home

struct HomeCase {
    const char* what;
    bool won;
    bool lostFirst;  // the hero touches the goal after the level was lost
    int storedLevel, storedProcess;
    int storedGold;  // level 5 pays 140
};

// Once a level has ended, Home is there to tap on its result panel.
TEST_F(LevelFlow, HomeSavesAndAdvancesOnlyAWonLevel) {
    // A win at index 4 pays 140, so 250 becomes 390, the level moves to 5 and the strip from 2 to
    // 3. The other two cases must store what they started with.
    const HomeCase cases[] = {
        {"before a win", false, false, 4, 2, 250},
        {"after a win", true, false, 5, 3, 390},
        {"goal touched after a loss", true, true, 4, 2, 250},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({.currentlevel = 4, .currenProcess = 2, .totalGold = 250});
        if (c.lostFirst) lethalHit();
        if (c.won) {
            gc->isWin = true;  // the hero sets it even after a loss
            // After a loss only the flag is set, without win(), so Home has to go by how the level
            // ended and not by isWin.
            if (!c.lostFirst) win();
        }
        if (c.won || c.lostFirst) {
            ASSERT_TRUE(
                runUntil([this] { return gc->victoryPanel->activeSelf() || gc->losePanel->activeSelf(); }, 2.5f));
        }
        const int savesBefore = e().prefs().saveCount();
        gc->BtnHome();
        EXPECT_GT(e().prefs().saveCount(), savesBefore);
        // A second store on the same file shows what reached the disk, not what the engine holds
        // in memory.
        eng::PrefStore disk(e().prefs().file());
        disk.load();
        EXPECT_EQ(disk.getInt(DataParam::CURRENTLEVEL), c.storedLevel);
        EXPECT_EQ(disk.getInt(DataParam::PROCESSINGAME), c.storedProcess);
        EXPECT_EQ(disk.getInt(DataParam::GOLD), c.storedGold);
        EXPECT_EQ(LoadingScene::scenes, "MainMenu");
        EXPECT_TRUE(gc->loadingPanel->activeSelf());
        EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
    }
}

// Between the outcome and its panel the HUD is on its way out; a tap that still reaches one of
// its buttons must neither leave a won level unpaid nor replay a lost one before its heart is
// taken.
struct GapCase {
    // One button call in the gap between outcome and panel. The lambdas capture nothing, so they
    // convert to plain function pointers.
    const char* what;
    bool won;
    int hearts;
    void (*button)(GameController&);
};

TEST_F(LevelFlow, TheHudsButtonsWaitForTheResultPanel) {
    const GapCase cases[] = {
        {"Home after a win", true, 3, [](GameController& g) { g.BtnHome(); }},
        {"Skip after a win", true, 3, [](GameController& g) { g.SkipLevel(); }},
        {"Retry after losing the last heart", false, 1, [](GameController& g) { g.BtnReplay(); }},
        {"Home after a loss", false, 2, [](GameController& g) { g.BtnHome(); }},
        {"Settings after a loss", false, 2, [](GameController& g) { g.BtnSetting(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({.currentlevel = 4,
               .currenProcess = 2,
               .healthcount = c.hearts,
               .storedHearts = c.hearts,
               .totalGold = 250});
        if (c.won)
            win();
        else
            lethalHit();
        for (float after : {0.0f, 0.5f, 1.2f}) {
            seconds(after > 0 ? 0.5f : 0);
            c.button(*gc);
            // A shown loading panel would mean that the tap had started a scene change.
            EXPECT_FALSE(gc->loadingPanel->activeSelf()) << after << " s after the outcome";
            EXPECT_FALSE(gc->animSetting->gameObject().activeSelf());
            EXPECT_EQ(DataParam::currentlevel, 4);
        }
        ASSERT_TRUE(runUntil([this] { return gc->victoryPanel->activeSelf() || gc->losePanel->activeSelf(); }, 2.5f));
        // Checked once the panel is up: despite the taps, a win has paid 140 exactly once and a
        // loss has cost exactly one heart.
        EXPECT_EQ(DataParam::totalGold, c.won ? 390 : 250);
        EXPECT_EQ(DataParam::healthcount, c.won ? c.hearts : c.hearts - 1);
    }
}

// With the last heart gone the lose panel offers another turn for a video; Retry, from
// wherever it is tapped, does not play the level again.
TEST_F(LevelFlow, NoReplayAfterTheLastHeart) {
    start({.currentlevel = 4, .healthcount = 1, .storedHearts = 1});
    lethalHit();
    ASSERT_TRUE(runUntil([this] { return gc->losePanel->activeSelf(); }, 2.0f));
    ASSERT_EQ(DataParam::healthcount, 0);
    gc->BtnReplay();
    EXPECT_FALSE(gc->loadingPanel->activeSelf());
    // Longer than the second and a half for which the loading panel holds a scene back, so a
    // replay that had started would show.
    seconds(2.0f);
    EXPECT_EQ(GameController::stateGame, GameController::StateGame::Lose);
}

TEST_F(LevelFlow, HomeReachesTheMenuThroughTheLoadingPanel) {
    start();
    gc->BtnHome();
    // Just short of the one and a half second hold, so the play scene must still be active.
    seconds(1.4f);
    EXPECT_EQ(e().activeSceneName(), "PlayGame");
    ASSERT_TRUE(runUntil([this] { return e().activeSceneName() == "MainMenu"; }, 1.0f));
    EXPECT_EQ(GameController::Instance, nullptr);
    EXPECT_NE(at("MenuMarker"), nullptr);
}

// ---------------------------------------------------------------- the full save from the play scene

TEST_F(LevelFlow, PausingMidLevelStoresTheRecordWithoutAMenu) {
    start({.currentlevel = 9,
           .currenProcess = 1,
           .healthcount = 2,
           .totalGold = 90,
           .tutorial = 1,
           .rate = 1,
           .music = 1});
    seconds(0.5f);
    // Changed in memory only; the pause has to store this 140 and not the 90 the level started
    // with.
    DataParam::totalGold = 140;  // gold won so far
    e().notifyPause(true);
    eng::PrefStore disk(e().prefs().file());
    disk.load();
    EXPECT_EQ(disk.getInt(DataParam::CURRENTLEVEL), 9);
    EXPECT_EQ(disk.getInt(DataParam::PROCESSINGAME), 1);
    EXPECT_EQ(disk.getInt(DataParam::COUNTHEALTH), 2);
    EXPECT_EQ(disk.getInt(DataParam::GOLD), 140);
    EXPECT_EQ(disk.getInt(DataParam::RATE), 1);
    EXPECT_EQ(disk.getInt(DataParam::MUSICSETTING), 1);
    EXPECT_EQ(disk.getInt(DataParam::TUTORIAL), 0) << "a half-done tutorial starts again";

    // A value that differs from the file, so a save on resume would have something new to write.
    DataParam::totalGold = 999;
    const int saves = e().prefs().saveCount();
    e().notifyPause(false);
    EXPECT_EQ(e().prefs().saveCount(), saves) << "resuming stores nothing";
}

// ---------------------------------------------------------------- loading panel

TEST_F(LevelFlow, LoadingPanelHoldsTheNewSceneBackForOneAndAHalfSeconds) {
    start();
    auto* panel = gc->loadingPanel->getComponent<LoadingScene>();
    // Set before the panel is shown, because showing it is what starts the load.
    LoadingScene::scenes = "MainMenu";
    gc->loadingPanel->setActive(true);
    EXPECT_TRUE(panel->anim->isInState("LoadingAnim"));
    frames(1);
    auto load = panel->currentLoad();
    ASSERT_NE(load, nullptr);
    const double loadStarted = e().time().time;
    EXPECT_EQ(load->sceneName(), "MainMenu");
    EXPECT_FALSE(load->allowActivation);

    // Shown again: the animation starts over but no second load begins.
    seconds(0.5f);
    gc->loadingPanel->setActive(false);
    // Half a second of animation has played by now, so a state time below 0.05 shows that it
    // started over.
    gc->loadingPanel->setActive(true);
    EXPECT_LT(panel->anim->stateTime(), 0.05f);
    frames(1);
    EXPECT_EQ(panel->currentLoad(), load);

    // The play scene keeps running while the load is held back.
    ASSERT_TRUE(runUntil(
        [&] {
            // The scene is checked only while activation is still refused; once it is allowed, the
            // change may come at any frame.
            if (!load->allowActivation) {
                EXPECT_EQ(e().activeSceneName(), "PlayGame");
            }
            return load->allowActivation.load();
        },
        2.0f));
    // The small margin absorbs rounding, and the upper limit leaves two and a half frames of
    // slack. With a dt of 0.02 the hold may last from 1.5 to 1.55 seconds.
    EXPECT_GE(e().time().time - loadStarted, 1.5 - 1e-6);
    EXPECT_LE(e().time().time - loadStarted, 1.5 + 2.5 * dt());
    ASSERT_TRUE(runUntil([this] { return e().activeSceneName() == "MainMenu"; }, 1.0f));
    EXPECT_EQ(LoadingScene::scenes, "MainMenu");
}

}  // namespace
