/*
 * Exercises the opening of a play scene: the state right after loading, the captions drawn from
 * the record, the delayed arrival of map and hero, and the sound and settings controls. Each test
 * drives the scene through the fixture's load or start and then advances time by hand, so every
 * timing is counted in headless frames. load stops before the first frame, while start runs one
 * more step, which is when the level begins. Tests that loop over cases start again for each one;
 * that replaces the scene, and gc with it, so no object pointer may be carried from one case to
 * the next.
 */
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "level_scene.h"

using level_scene::LevelScene;
using level_scene::Record;
using State = GameController::StateGame;

namespace {

class LevelStart : public LevelScene {};

// The state is static and outlives a scene, so Lose stands in for what an earlier level left
// behind. load is used rather than start: the reset has to come from creating the controller, with
// no frame run.
TEST_F(LevelStart, CreationResetsTheStateBeforeTheFirstFrame) {
    GameController::stateGame = State::Lose;
    load();
    EXPECT_EQ(GameController::stateGame, State::Begin);
    EXPECT_EQ(GameController::Instance, gc);
    EXPECT_EQ(gc->objPlayer, nullptr);
    EXPECT_FALSE(gc->isWin);
    EXPECT_FALSE(gc->isLose);
}

struct CaptionCase {
    Record rec;
    std::string level;
    std::string gold;
    float hearts;  // what the store says, not the record
    bool skipShown;
};

TEST_F(LevelStart, CaptionsStripAndSkipButtonFollowTheRecordAndStore) {
    const CaptionCase cases[] = {
        {{.currentlevel = 0, .currenProcess = 0, .healthcount = 3, .storedHearts = 1, .totalGold = 0, .tutorial = 0},
         "Level 1",
         "0",
         1,
         false},
        {{.currentlevel = 124,
          .currenProcess = 3,
          .healthcount = 0,
          .storedHearts = 2,
          .totalGold = 4321,
          .tutorial = 1},
         "Level 125",
         "4321",
         2,
         true},
        {{.currentlevel = 41, .currenProcess = 4, .healthcount = 2, .storedHearts = 3, .totalGold = 7, .tutorial = 2},
         "Level 42",
         "7",
         3,
         true},
    };
    // In the first two rows healthcount and storedHearts differ (3 against 1, then 0 against 2),
    // so a strip filled from the record would fail here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        start(c.rec);
        EXPECT_EQ(text(gc->txtCurrenLevel), c.level);
        EXPECT_EQ(text(gc->txtTotalGold), c.gold);
        EXPECT_FLOAT_EQ(gc->showHeart->value, c.hearts);
        EXPECT_FLOAT_EQ(gc->processIngame->value, static_cast<float>(c.rec.currenProcess));
        // Marks fill from the left: with a process of 3, S0 to S2 are marked and S3 and S4 are
        // not.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(active("Canvas/UIingame/Process/S" + std::to_string(i) + "/Mark"), i < c.rec.currenProcess)
                << "step " << i;
        EXPECT_EQ(active("Canvas/UIingame/BtnSkiplevel"), c.skipShown);
        // substr(6) drops the "Level " prefix, so "Level 125" looks for the event play_level_125.
        // The number reported is the one shown to the player, one above the stored index.
        EXPECT_EQ(eventCount("play_level_" + c.level.substr(6)), 1);
    }
}

TEST_F(LevelStart, MapAndHeroArriveAfterATenthOfASecondWithThePrincessFromThePool) {
    start();
    EXPECT_EQ(MapController::Instance, nullptr) << "map must wait 0.1 s";
    ASSERT_TRUE(active("Canvas/UIingame"));
    eng::Animator* hud = gc->animUIingame;
    EXPECT_TRUE(hud->isInState("OffUIingame"));

    ASSERT_TRUE(runUntil([] { return MapController::Instance != nullptr; }, 0.5f));
    // The wait ends on a frame boundary and not exactly at 0.1 s, hence the tolerance of two
    // frames.
    EXPECT_NEAR(e().time().time, 0.1, 2.0 * dt());
    // One more frame runs before the hero and the HUD state are looked at, since the loop above
    // stops as soon as the map instance exists.
    frames(1);

    MapController* map = MapController::Instance;
    EXPECT_EQ(map->gameObject().name, "Map1-lv1");
    EXPECT_EQ(map->gameObject().parent(), nullptr) << "map goes to the top of the scene";
    EXPECT_FLOAT_EQ(map->transform().position().y, 1.0f) << "at the template's own position";

    ObjectPooler* pool = ObjectPooler::sharedInstance;
    ASSERT_NE(gc->objPlayer, nullptr);
    eng::GameObject* hero = gc->objPlayer;
    EXPECT_EQ(hero->parent(), &pool->gameObject());
    EXPECT_FLOAT_EQ(hero->transform().position().x, 2.0f);
    EXPECT_FLOAT_EQ(hero->transform().position().y, 0.0f);
    EXPECT_FLOAT_EQ(hero->transform().localScale().x, -1.0f) << "faces as the spawn point does";
    EXPECT_TRUE(hud->isInState("OnUIingame"));

    ASSERT_EQ(pool->pooledObjects.size(), 1u) << "only the princess comes from the pool; the hero does not";
    eng::GameObject* princess = pool->pooledObjects[0].get();
    ASSERT_NE(princess, nullptr);
    EXPECT_EQ(princess->tag, "Princess");
    EXPECT_TRUE(princess->activeInHierarchy());
    EXPECT_FLOAT_EQ(princess->transform().position().x, -3.0f);
    EXPECT_FLOAT_EQ(princess->transform().position().y, 1.5f);
    EXPECT_FLOAT_EQ(princess->transform().localScale().x, -1.0f);
}

// currentlevel counts from 0, so 1 is level 2. Two frames pass after the hero appears, so a late
// request to the pool would show as well.
TEST_F(LevelStart, MapWithoutPrincessAsksThePoolForNothing) {
    start({.currentlevel = 1});
    ASSERT_TRUE(runUntil([this] { return gc->objPlayer != nullptr; }, 0.5f));
    frames(2);
    EXPECT_TRUE(ObjectPooler::sharedInstance->pooledObjects.empty());
}

TEST_F(LevelStart, MissingMapOrSpawnPointLeavesNoHeroAndNoHud) {
    for (int level : {3, 60}) {  // a map without a spawn point; no map at all
        SCOPED_TRACE(level);
        // The capture lives for one case, so a message logged for level 3 cannot satisfy the check
        // for level 60.
        eng::LogCapture log;
        start({.currentlevel = level - 1});
        seconds(0.5f);
        EXPECT_EQ(gc->objPlayer, nullptr);
        EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));
        EXPECT_GE(log.count("level " + std::to_string(level)), 1);
    }
}

struct SwitchCase {
    int music, sound;
};

// A stored 0 means on and any other value off, so the on object is shown for 0. All four
// combinations run, so that neither switch can be reading the other's setting.
TEST_F(LevelStart, SwitchesShowTheStoredSettingsAndToggleTheRecord) {
    for (auto c : {SwitchCase{0, 0}, SwitchCase{1, 0}, SwitchCase{0, 1}, SwitchCase{1, 1}}) {
        SCOPED_TRACE(testing::Message() << "music " << c.music << " sound " << c.sound);
        start({.music = c.music, .sound = c.sound});
        EXPECT_EQ(gc->onMusic->activeSelf(), c.music == 0);
        EXPECT_EQ(gc->offMusic->activeSelf(), c.music != 0);
        EXPECT_EQ(gc->onSound->activeSelf(), c.sound == 0);
        EXPECT_EQ(gc->offSound->activeSelf(), c.sound != 0);

        gc->MusicSetting();
        EXPECT_EQ(DataParam::music, c.music == 0 ? 1 : 0);
        EXPECT_EQ(gc->offMusic->activeSelf(), DataParam::music != 0);
        EXPECT_EQ(gc->onMusic->activeSelf(), DataParam::music == 0);
        gc->SoundSetting();
        EXPECT_EQ(DataParam::sound, c.sound == 0 ? 1 : 0);
        EXPECT_EQ(gc->offSound->activeSelf(), DataParam::sound != 0);
        EXPECT_EQ(DataParam::music, c.music == 0 ? 1 : 0) << "the sound switch leaves music alone";
    }
}

TEST_F(LevelStart, SettingsPanelClosesAfterItsClosingAnimationEvenWhenReopened) {
    start();
    eng::GameObject* panel = &gc->animSetting->gameObject();
    gc->BtnSetting();
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_TRUE(gc->animSetting->isInState("OnSetting"));
    EXPECT_TRUE(gc->animUIingame->isInState("OffUIingame"));

    gc->ExitSetting();
    // The length is read straight after ExitSetting, while the closing state is the current one;
    // later it could describe another state.
    const float closing = gc->animSetting->currentStateLength();
    ASSERT_GT(closing, 0.0f);
    EXPECT_TRUE(gc->animUIingame->isInState("OnUIingame"));
    seconds(closing * 0.5f);
    EXPECT_TRUE(panel->activeSelf()) << "still closing";
    gc->BtnSetting();  // reopened while closing: the pending wait still closes it
    // Both halves add up to the closing length counted from ExitSetting, and two frames of slack
    // cover rounding to frame boundaries. Reopening does not restart the count.
    seconds(closing * 0.5f + 2 * dt());
    EXPECT_FALSE(panel->activeSelf());

    // With no ExitSetting before it, three closing lengths pass without the panel going away, so
    // the earlier wait fired once and left nothing pending.
    gc->BtnSetting();
    seconds(closing * 3);
    EXPECT_TRUE(panel->activeSelf()) << "an open panel stays open";
}

}  // namespace
