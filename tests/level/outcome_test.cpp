/*
 * Checks what follows the end of a level: the win panel with its gold, the extra panels, the lose
 * panel with its heart count, and the ways on to another scene. A test starts a level, reports the
 * result through win or lethalHit, and steps time to just before and just after each expected
 * change. Rewards and hearts live in the static DataParam and in the preference store, so they
 * survive the scene reloads that some tests trigger. After such a reload gc is stale until it is
 * read again from GameController::Instance. A last test checks the number format of the IQ caption
 * by itself, without a scene.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "level_scene.h"

using level_scene::LevelScene;
using level_scene::Record;
using State = GameController::StateGame;

namespace {

// The panel groups have no fields on the controller, so they are reached by position: child 1 of
// the panel, then its i-th child. Reordering these children in the scene data changes what these
// helpers return.
class Outcome : public LevelScene {
protected:
    eng::Animator* goldAnim() { return gc->txtGoldReward->getComponent<eng::Animator>(); }
    eng::GameObject* winGroup(int i) { return gc->victoryPanel->child(1)->child(i); }
    eng::GameObject* loseGroup(int i) { return gc->losePanel->child(1)->child(i); }
};

// ---------------------------------------------------------------- win

TEST_F(Outcome, WinShowsThePanelAfterTwoSecondsPaysTheGoldAndCountsOnePerFrame) {
    start({.totalGold = 40});
    seconds(0.5f);
    win();
    EXPECT_EQ(eventCount("win_level_1"), 1);
    EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
    EXPECT_EQ(text(gc->txtIQ), "IQ: 123.5");
    EXPECT_TRUE(winGroup(2)->activeSelf());
    EXPECT_FALSE(winGroup(1)->activeSelf());

    // At 1.9 s the panel must still be hidden, and the next wait allows 0.2 s more, which brackets
    // the two-second delay. Payment happens together with the panel: 40 + 100 = 140.
    seconds(1.9f);
    EXPECT_FALSE(gc->victoryPanel->activeSelf());
    EXPECT_EQ(DataParam::totalGold, 40) << "nothing paid before the panel";
    ASSERT_TRUE(runUntil([this] { return gc->victoryPanel->activeSelf(); }, 0.2f));
    EXPECT_EQ(DataParam::totalGold, 140);
    EXPECT_EQ(text(gc->txtTotalGold), "140");
    EXPECT_EQ(text(gc->txtLevelWin), "Level 1");
    EXPECT_EQ(gc->goldReward, 100);

    // One gold per frame, with the counting animation, then at rest.
    int shown = gc->currentGoldReward;
    // Steps are compared with the last value seen instead of with the loop index, because the
    // count may already have moved by the time the panel is noticed.
    for (int f = 0; f < 30; ++f) {
        frames(1);
        EXPECT_EQ(gc->currentGoldReward, shown + 1);
        EXPECT_EQ(text(gc->txtGoldReward), std::to_string(gc->currentGoldReward));
        shown = gc->currentGoldReward;
    }
    EXPECT_TRUE(goldAnim()->isInState("AnimPlusCoin"));
    // With the 30 frames above this makes 130, more than the 100 steps needed, so the caption must
    // have stopped at the reward and not run past it.
    frames(100);
    EXPECT_EQ(text(gc->txtGoldReward), "100");
    EXPECT_TRUE(goldAnim()->isInState("AnimPlusCoinIdle"));
    EXPECT_EQ(DataParam::totalGold, 140) << "paid once";
}

// Each video adds the level's 100 again and does not double the running sum: the total goes 100,
// 200, 300, not 400.
TEST_F(Outcome, DoubleGoldRaisesTheCountByTheLevelsGoldForEachVideo) {
    start();
    win();
    seconds(2.1f);
    frames(40);  // the caption is part way up
    ASSERT_LT(gc->currentGoldReward, 100);

    gc->VdX2Gold();
    EXPECT_EQ(DataParam::totalGold, 200);
    EXPECT_EQ(text(gc->txtTotalGold), "200");
    // Counting at one per frame needs at most 200 frames to reach 200, and the later climb from
    // 200 to 300 needs 100 of the 150 given.
    frames(250);
    EXPECT_EQ(text(gc->txtGoldReward), "200");

    gc->VdX2Gold();
    EXPECT_EQ(DataParam::totalGold, 300);
    frames(150);
    EXPECT_EQ(text(gc->txtGoldReward), "300") << "the caption ends at the gold actually paid";
}

TEST_F(Outcome, DoubleGoldButtonPaysThroughAWatchedVideo) {
    start();
    win();
    seconds(2.1f);
    // The ad is not ready at once, so the button is pressed only after the network reports a
    // video. Unlike the direct VdX2Gold call, this path depends on that.
    ASSERT_TRUE(runUntil([this] { return ads()->isRewardedVideoAvailable(); }, 3.0f));
    gc->BtnX2Gold();
    seconds(0.2f);
    EXPECT_EQ(DataParam::totalGold, 200);
    EXPECT_EQ(gc->goldReward, 200);
}

struct ExtraPanelCase {
    int level;  // level number
    int rate;
    bool finish;
    bool rating;
};

// The rows separate the conditions: 125 with rate 0 gets both panels, 125 with rate 1 only the
// finish panel, 5 only the rating, 10 is a multiple of five but already rated, and 7 and 124 match
// neither rule.
TEST_F(Outcome, FinishPanelOnTheLastLevelAndRatingOnTheFirstWinOfAMultipleOfFive) {
    const ExtraPanelCase cases[] = {
        {125, 0, true, true},  {125, 1, true, false}, {5, 0, false, true},
        {10, 1, false, false}, {7, 0, false, false},  {124, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " rate " << c.rate);
        start({.currentlevel = c.level - 1, .rate = c.rate});
        win();
        ASSERT_TRUE(runUntil([this] { return gc->victoryPanel->activeSelf(); }, 2.2f));
        // The panels come one after the other, measured from the victory panel: nothing extra at
        // 0.15 s, the finish panel by 0.25 s, the rating by 0.55 s.
        seconds(0.15f);
        EXPECT_FALSE(gc->finishPanel->activeSelf());
        seconds(0.1f);
        EXPECT_EQ(gc->finishPanel->activeSelf(), c.finish);
        EXPECT_FALSE(gc->ratingPanel->activeSelf());
        seconds(0.3f);
        EXPECT_EQ(gc->ratingPanel->activeSelf(), c.rating);
        // Reads as (rate or rating) ? 1 : 0: the flag is set by showing the prompt, whether or not
        // the player answers, and is never cleared.
        EXPECT_EQ(DataParam::rate, c.rate || c.rating ? 1 : 0);
        if (c.finish) {
            gc->OffFinishPanel();
            EXPECT_FALSE(gc->finishPanel->activeSelf());
        }
    }
}

TEST_F(Outcome, RatingIsOfferedOnceInTheGamesLife) {
    start({.currentlevel = 4});
    win();
    seconds(3.0f);
    ASSERT_TRUE(gc->ratingPanel->activeSelf());
    // setRecord overwrites every static field, so the flag left by the first win has to be passed
    // back in; the default record would reset it to 0. Level 10 would qualify otherwise.
    start({.currentlevel = 9, .rate = DataParam::rate});
    win();
    seconds(3.0f);
    EXPECT_FALSE(gc->ratingPanel->activeSelf());
}

TEST_F(Outcome, LevelOutsideTheTableReportsTheWinButShowsNoResult) {
    start({.currentlevel = 9, .totalGold = 5});
    seconds(0.3f);  // the hero is in
    // Three entries cover levels 1 to 3, so level 10, at index 9, falls outside the table. The cut
    // is made after the level is under way and before the win looks up its reward.
    gc->designReward.rewardFinish.resize(3);
    gc->txtIQ->text = "untouched";
    eng::LogCapture log;
    win();
    seconds(3.0f);
    EXPECT_EQ(eventCount("win_level_10"), 1);
    EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
    EXPECT_EQ(gc->txtIQ->text, "untouched");
    EXPECT_FALSE(gc->victoryPanel->activeSelf());
    EXPECT_EQ(DataParam::totalGold, 5);
    EXPECT_GE(log.count("level 10"), 1);
    // With no reward looked up, the double-gold call has nothing to add and the total stays at 5.
    gc->VdX2Gold();
    EXPECT_EQ(DataParam::totalGold, 5);
}

TEST_F(Outcome, LethalHitWithinTwoSecondsOfAWinChangesNothing) {
    start();
    win();
    seconds(1.0f);
    // lethalHit returns early because the state is already Win, just as a hazard would. Setting
    // isLose goes round that check, so the controller itself must also refuse to turn the win into
    // a loss.
    lethalHit();
    gc->isLose = true;  // gold into lava as well
    seconds(3.5f);
    EXPECT_EQ(GameController::stateGame, State::Win);
    EXPECT_TRUE(gc->victoryPanel->activeSelf());
    EXPECT_FALSE(gc->losePanel->activeSelf());
    EXPECT_EQ(eventCount("lose_level_1"), 0);
    EXPECT_EQ(DataParam::healthcount, 3);
}

// ---------------------------------------------------------------- loss

struct LossCase {
    int hearts;
    int left;
    bool replay;  // Replay and Skip are offered; otherwise only the video for another turn
};

// Zero hearts stay at zero instead of going to -1. Replay needs at least one heart left after the
// loss, so a player entering with 1 is offered only the video, and one entering with 2 can replay.
TEST_F(Outcome, LossTakesAHeartStoresItAndPicksTheLosePanelsEntries) {
    for (auto c : {LossCase{1, 0, false}, LossCase{0, 0, false}, LossCase{2, 1, true}, LossCase{3, 2, true}}) {
        SCOPED_TRACE(testing::Message() << c.hearts << " hearts");
        start({.healthcount = c.hearts, .storedHearts = c.hearts});
        lethalHit();
        EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
        // The heart is taken when the panel opens, between 1.4 and 1.6 s, not at the moment of the
        // hit.
        seconds(1.4f);
        EXPECT_FALSE(gc->losePanel->activeSelf());
        EXPECT_EQ(DataParam::healthcount, c.hearts);
        ASSERT_TRUE(runUntil([this] { return gc->losePanel->activeSelf(); }, 0.2f));
        EXPECT_EQ(DataParam::healthcount, c.left);
        EXPECT_FLOAT_EQ(gc->showHeart->value, static_cast<float>(c.left));
        EXPECT_FLOAT_EQ(gc->counthealth->value, static_cast<float>(c.left));
        // A second store reads the same file, so values held only in memory are not seen. The
        // default of -1 tells a missing key from a stored 0.
        eng::PrefStore disk(e().prefs().file());
        disk.load();
        EXPECT_EQ(disk.getInt(DataParam::COUNTHEALTH, -1), c.left) << "written and saved at once";

        EXPECT_EQ(loseGroup(0)->activeSelf(), c.replay);
        EXPECT_EQ(loseGroup(1)->activeSelf(), c.replay);
        EXPECT_EQ(loseGroup(2)->activeSelf(), !c.replay);
        EXPECT_EQ(gc->losePanel->child(2)->activeSelf(), !c.replay);
    }
}

struct TurnCase {
    int hearts;
    int after;
};

// Three hearts stay at three, zero becomes one, and a negative count is first treated as zero, so
// -2 gives 1 and not -1. The stored 9 matches none of these, so a skipped write would show.
TEST_F(Outcome, AnotherTurnAddsAHeartUpToThreeAndReplaysTheLevel) {
    for (auto c : {TurnCase{3, 3}, TurnCase{0, 1}, TurnCase{-2, 1}}) {
        SCOPED_TRACE(testing::Message() << c.hearts << " hearts");
        start({.currentlevel = 6, .healthcount = c.hearts, .storedHearts = 9});
        seconds(0.5f);
        const int saves = e().prefs().saveCount();
        gc->PlusTurn();
        EXPECT_EQ(DataParam::healthcount, c.after);
        EXPECT_EQ(e().prefs().getInt(DataParam::COUNTHEALTH), c.after);
        EXPECT_GT(e().prefs().saveCount(), saves);
        EXPECT_EQ(LoadingScene::scenes, "PlayGame");
        EXPECT_TRUE(gc->loadingPanel->activeSelf());
        GameController* old = gc;
        // The old controller is only compared by address, never read, since its scene is being
        // replaced. The null check covers the time when no controller exists.
        ASSERT_TRUE(runUntil([&] { return GameController::Instance && GameController::Instance != old; }, 3.0f));
        gc = GameController::Instance;
        frames(1);
        EXPECT_EQ(text(gc->txtCurrenLevel), "Level 7");
        EXPECT_EQ(GameController::stateGame, State::Begin);
    }
}

struct SkipCase {
    int level, process;
    int storedLevel, storedProcess;
};

// A skip advances the process first: 1 becomes 2 at index 124, where the level itself cannot rise.
// From index 3 a process of 4 wraps to 0 and the level moves to 4, shown as "Level 5".
TEST_F(Outcome, SkippingStoresTheNextLevelAtOnceAndStopsAt125) {
    for (auto c : {SkipCase{124, 1, 124, 2}, SkipCase{3, 4, 4, 0}}) {
        SCOPED_TRACE(c.level);
        start({.currentlevel = c.level, .currenProcess = c.process});
        gc->VdSkipLevel();
        eng::PrefStore disk(e().prefs().file());
        disk.load();
        EXPECT_EQ(disk.getInt(DataParam::CURRENTLEVEL, -1), c.storedLevel);
        EXPECT_EQ(disk.getInt(DataParam::PROCESSINGAME, -1), c.storedProcess);
        EXPECT_EQ(LoadingScene::scenes, "PlayGame");
        ASSERT_TRUE(runUntil([this] { return GameController::Instance && GameController::Instance != gc; }, 3.0f));
        gc = GameController::Instance;
        frames(1);
        EXPECT_EQ(text(gc->txtCurrenLevel), "Level " + std::to_string(c.storedLevel + 1));
    }
}

// ---------------------------------------------------------------- IQ caption

TEST(IqCaption, GeneralNumberFormat) {
    struct Case {
        float v;
        const char* text;
    };
    const Case cases[] = {
        {123.5f, "123.5"},
        {120.0f, "120"},
        {0.0f, "0"},
        {60.25f, "60.25"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.3333333"},
        {1234567.0f, "1234567"},
        {12345678.0f, "1.234568E+07"},
        {-42.5f, "-42.5"},
    };
    for (auto c : cases) EXPECT_EQ(formatGeneral(c.v), c.text) << c.v;
}

}  // namespace
