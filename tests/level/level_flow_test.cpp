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
    gc->isLose = true;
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
    lethalHit();
    seconds(3.0f);
    EXPECT_EQ(eventCount("lose_level_1"), 1);
}

// ---------------------------------------------------------------- level advance

struct AdvanceCase {
    int level, process;
    int nextLevel, nextProcess;
};

TEST_F(LevelFlow, NextLevelAdvancesStopsAt125AndWrapsTheStrip) {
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
    GameController* first = gc;
    gc->BtnNextLevel();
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
        eng::Random rng(seed), mirror(seed);
        for (int n = 1; n <= 125; ++n) {
            const bool due = GameController::interstitialDue(n, rng);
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
    eng::Random rng(99);
    int shown = 0, tries = 0;
    for (int round = 0; round < 100; ++round)
        for (int n : {7, 8, 9, 11, 124}) {
            shown += GameController::interstitialDue(n, rng);
            ++tries;
        }
    EXPECT_NEAR(static_cast<double>(shown) / tries, 0.49, 0.08);
}

struct ReplayCase {
    int level;
    int interstitials;
};

TEST_F(LevelFlow, ReplayShowsAnInterstitialOnlyWhenTheRuleSaysSo) {
    for (auto c : {ReplayCase{1, 0}, ReplayCase{6, 0}, ReplayCase{10, 1}, ReplayCase{125, 1}}) {
        SCOPED_TRACE(c.level);
        start({.currentlevel = c.level - 1});
        ASSERT_TRUE(runUntil([this] { return ads()->isInterstitialReady(); }, 3.0f));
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
};

TEST_F(LevelFlow, HomeSavesAndAdvancesOnlyAWonLevel) {
    const HomeCase cases[] = {
        {"before a win", false, false, 4, 2},
        {"after a win", true, false, 5, 3},
        {"goal touched after a loss", true, true, 4, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        start({.currentlevel = 4, .currenProcess = 2, .totalGold = 250});
        if (c.lostFirst) lethalHit();
        if (c.won) {
            gc->isWin = true;  // the hero sets it even after a loss
            if (!c.lostFirst) win();
        }
        const int savesBefore = e().prefs().saveCount();
        gc->BtnHome();
        EXPECT_GT(e().prefs().saveCount(), savesBefore);
        eng::PrefStore disk(e().prefs().file());
        disk.load();
        EXPECT_EQ(disk.getInt(DataParam::CURRENTLEVEL), c.storedLevel);
        EXPECT_EQ(disk.getInt(DataParam::PROCESSINGAME), c.storedProcess);
        EXPECT_EQ(disk.getInt(DataParam::GOLD), 250);
        EXPECT_EQ(LoadingScene::scenes, "MainMenu");
        EXPECT_TRUE(gc->loadingPanel->activeSelf());
        EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
    }
}

TEST_F(LevelFlow, HomeReachesTheMenuThroughTheLoadingPanel) {
    start();
    gc->BtnHome();
    seconds(1.4f);
    EXPECT_EQ(e().activeSceneName(), "PlayGame");
    ASSERT_TRUE(runUntil([this] { return e().activeSceneName() == "MainMenu"; }, 1.0f));
    EXPECT_EQ(GameController::Instance, nullptr);
    EXPECT_NE(at("MenuMarker"), nullptr);
}

// ---------------------------------------------------------------- the full save from the play scene

TEST_F(LevelFlow, PausingMidLevelStoresTheRecordWithoutAMenu) {
    start({.currentlevel = 9, .currenProcess = 1, .healthcount = 2, .totalGold = 90, .tutorial = 1, .rate = 1,
           .music = 1});
    seconds(0.5f);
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

    DataParam::totalGold = 999;
    const int saves = e().prefs().saveCount();
    e().notifyPause(false);
    EXPECT_EQ(e().prefs().saveCount(), saves) << "resuming stores nothing";
}

// ---------------------------------------------------------------- loading panel

TEST_F(LevelFlow, LoadingPanelHoldsTheNewSceneBackForOneAndAHalfSeconds) {
    start();
    auto* panel = gc->loadingPanel->getComponent<LoadingScene>();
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
    gc->loadingPanel->setActive(true);
    EXPECT_LT(panel->anim->stateTime(), 0.05f);
    frames(1);
    EXPECT_EQ(panel->currentLoad(), load);

    // The play scene keeps running while the load is held back.
    ASSERT_TRUE(runUntil([&] {
        if (!load->allowActivation) {
            EXPECT_EQ(e().activeSceneName(), "PlayGame");
        }
        return load->allowActivation.load();
    }, 2.0f));
    EXPECT_GE(e().time().time - loadStarted, 1.5 - 1e-6);
    EXPECT_LE(e().time().time - loadStarted, 1.5 + 2.5 * dt());
    ASSERT_TRUE(runUntil([this] { return e().activeSceneName() == "MainMenu"; }, 1.0f));
    EXPECT_EQ(LoadingScene::scenes, "MainMenu");
}

}  // namespace
