/*
 * Runs the MainMenu scene in a test engine and checks it from outside. Stored preferences are set
 * before the scene loads, taps go in through the pointer, and the results are read from DataParam,
 * object visibility, animator states, audio notices and event names. What must survive is read
 * through a second PrefStore on the same file, so only what reached the disk counts. DataParam is
 * static and outlives each engine, so a test that depends on a stored value has to set it before
 * startMenu.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/clip_library.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/MenuController.h"
#include "frontend/MusicManager.h"
#include "level/LoadingScene.h"
#include "menu_helpers.h"

using namespace menu_test;
using testing_support::TestEngine;

namespace {
// A missing object or text gives a marker instead of a crash, so the caller's comparison fails
// with a readable value.
std::string levelLine(eng::Engine& e) {
    auto* o = objectAt(e, "Canvas/MainUI/TxtLevel");
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// The menu as the game starts it: the scene built, then a few frames so every start has run.
void startMenu(TestEngine& t) {
    // A failed ASSERT returns from this helper only; the calling test carries on after it.
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(3);
}
}  // namespace

TEST(MenuFirstRun, FreshInstallShowsLevelOneAndTheFirstPauseStoresEveryKey) {
    TestEngine t;
    startMenu(t);
    EXPECT_EQ(levelLine(*t), "LEVEL 1/125");
    EXPECT_EQ(DataParam::healthcount, 3);
    EXPECT_EQ(DataParam::totalGold, 0);
    EXPECT_TRUE(isShown(*t, "Canvas/SettingPanel") == false);
    // The switches' pictures are set even while their panel is closed.
    EXPECT_TRUE(objectAt(*t, "Canvas/SettingPanel/BtnMusic/OnMusic")->activeSelf());
    EXPECT_FALSE(objectAt(*t, "Canvas/SettingPanel/BtnMusic/OffMusic")->activeSelf());
    EXPECT_TRUE(objectAt(*t, "Canvas/SettingPanel/BtnSound/OnSound")->activeSelf());
    EXPECT_FALSE(objectAt(*t, "Canvas/SettingPanel/BtnSound/OffSound")->activeSelf());
    EXPECT_EQ(t->prefs().saveCount(), 0) << "the defaults wait for the next save";

    // The pause makes the first save, so the file is read only after it.
    t->notifyPause(true);
    eng::PrefStore onDisk(t->prefs().file());
    onDisk.load();
    EXPECT_EQ(onDisk.getString("username"), "Quenwyl");
    const std::map<std::string, std::int32_t> expected{
        {"currentlevel", 0}, {"processingame", 0}, {"counthealth", 3},  {"timeheart", 0},    {"gold", 0},
        {"tutorial", 0},     {"rate", 0},          {"musicsetting", 0}, {"soundsetting", 0}, {"reducemotion", 0}};
    // Comparing the whole map also fails on an integer key that is not listed, so a newly stored
    // setting has to be added to the expected values.
    EXPECT_EQ(onDisk.ints(), expected);

    int saves = t->prefs().saveCount();
    t->notifyPause(false);
    EXPECT_EQ(t->prefs().saveCount(), saves) << "resuming stores nothing";
}

TEST(MenuFirstRun, ASecondStartDoesNotWriteTheDefaultsAgain) {
    TestEngine t;
    // A store that lost every entry but the name.
    t->prefs().deleteAll();
    // The name marks the store as already set up. With it present, missing keys stay missing and
    // read as 0, which is why the hearts are 0 below and not the 3 of a fresh install.
    t->prefs().setString("username", "Quenwyl");
    startMenu(t);
    EXPECT_FALSE(t->prefs().hasKey("counthealth"));
    EXPECT_FALSE(t->prefs().hasKey("currentlevel"));
    EXPECT_EQ(DataParam::healthcount, 0);
    EXPECT_EQ(levelLine(*t), "LEVEL 1/125");
}

TEST(MenuSave, TheFullSaveWorksWithNoMenuAndStoresAHalfDoneTutorialAsNotBegun) {
    struct Case {
        int tutorial, stored;
    };
    // Only 1, the half-done state, changes on its way to the disk: it is stored as 0, while 0 and
    // 2 are stored as they are.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{2, 2}}) {
        TestEngine t;
        ASSERT_EQ(MenuController::mc, nullptr) << "no menu in this engine";
        DataParam::tutorial = c.tutorial;
        DataParam::totalGold = 77;
        DataParam::currentlevel = 12;
        MenuController::SaveData();
        eng::PrefStore onDisk(t->prefs().file());
        onDisk.load();
        // The default of -1 tells a key that was never written from a stored 0.
        EXPECT_EQ(onDisk.getInt("tutorial", -1), c.stored) << "tutorial " << c.tutorial;
        // The lesson in play goes on where it is: a save in its middle must not stop it finishing.
        EXPECT_EQ(DataParam::tutorial, c.tutorial);
        EXPECT_EQ(onDisk.getInt("gold"), 77);
        EXPECT_EQ(onDisk.getInt("currentlevel"), 12);
    }
}

TEST(MenuLoad, LevelAndProgressOutsideTheirRangesAreBroughtBackWithOneLogLineEach) {
    struct Case {
        int level, process;
        int wantLevel, wantProcess;
        int logLines;
        std::string line;
    };
    // Levels are held to 0..124 and progress to 0..4, with a log line for each value changed: -7
    // and 9 become 0 and 4 with two lines, while 125 and 2 become 124 and 2 with one. The text
    // shows the level plus one, so 124 reads as 125.
    for (Case c : {Case{124, 4, 124, 4, 0, "LEVEL 125/125"}, Case{0, 0, 0, 0, 0, "LEVEL 1/125"},
                   Case{125, 2, 124, 2, 1, "LEVEL 125/125"}, Case{-7, 9, 0, 4, 2, "LEVEL 1/125"},
                   Case{40, -1, 40, 0, 1, "LEVEL 41/125"}}) {
        TestEngine t;
        // Without the name the start would count as a first run and the values set here would not
        // be what is tested.
        t->prefs().setString("username", "Quenwyl");
        t->prefs().setInt("currentlevel", c.level);
        t->prefs().setInt("processingame", c.process);
        // The capture has to exist before the menu starts, because the values are brought into
        // range, and logged, during that start.
        eng::LogCapture log;
        startMenu(t);
        EXPECT_EQ(DataParam::currentlevel, c.wantLevel) << c.level;
        EXPECT_EQ(DataParam::currenProcess, c.wantProcess) << c.process;
        EXPECT_EQ(log.count("out of range"), c.logLines) << c.level << "/" << c.process;
        EXPECT_EQ(levelLine(*t), c.line);
    }
}

TEST(MenuPlay, WithoutAHeartPlayOpensTheHeartPanelAndSendsNothing) {
    TestEngine t;
    t->prefs().setString("username", "Quenwyl");
    t->prefs().setInt("counthealth", 0);
    startMenu(t);
    // The click is checked as a difference, so one-shots from before the tap do not matter.
    int clicksBefore = countNotices(*t, eng::AudioNotice::Kind::OneShot, "audio/clickPlaygame");
    tap(*t, "BtnPlay");
    EXPECT_EQ(countNotices(*t, eng::AudioNotice::Kind::OneShot, "audio/clickPlaygame"), clicksBefore + 1);
    EXPECT_TRUE(isShown(*t, "Canvas/HeartPanel"));
    EXPECT_FALSE(isShown(*t, "Canvas/LoadingPanel"));
    EXPECT_EQ(objectAt(*t, "Canvas/HeartPanel/HeartSlider")->getComponent<eng::Slider>()->value, 0.0f);
    EXPECT_TRUE(eventNames(*t).empty());
    EXPECT_EQ(DataParam::healthcount, 0);
    // Two seconds leave time for a scene switch to show itself, so still being in the menu
    // afterwards means that none was begun.
    t->runSeconds(2.0f);
    EXPECT_EQ(t->activeSceneName(), "MainMenu");

    // The heart panel and the setting panel both have a BtnClose; the tap goes to the active one,
    // so only one of the panels may be open here.
    tap(*t, "BtnClose");
    EXPECT_FALSE(isShown(*t, "Canvas/HeartPanel"));
}

TEST(MenuPlay, WithAHeartPlaySwitchesToThePlaySceneWithoutSpendingIt) {
    TestEngine t;
    t->prefs().setString("username", "Quenwyl");
    t->prefs().setInt("counthealth", 1);
    startMenu(t);
    // This static name can still hold a value from an earlier test, so it is cleared before the
    // tap that has to set it.
    LoadingScene::scenes.clear();
    tap(*t, "BtnPlay");
    EXPECT_EQ(eventNames(*t), std::vector<std::string>{"PlayGame"});
    EXPECT_EQ(LoadingScene::scenes, "PlayGame");
    EXPECT_TRUE(isShown(*t, "Canvas/LoadingPanel"));
    EXPECT_FALSE(isShown(*t, "Canvas/HeartPanel"));
    EXPECT_EQ(objectAt(*t, "Canvas/MainUI")->getComponent<eng::Animator>()->currentStateName(), "OnUI");
    // The switch takes no fixed number of frames. The loop stops at the first frame in the new
    // scene, or gives up after 600 and lets the next check fail.
    for (int i = 0; i < 600 && t->activeSceneName() != "PlayGame"; ++i) t->runFrames(1);
    EXPECT_EQ(t->activeSceneName(), "PlayGame");
    EXPECT_EQ(DataParam::healthcount, 1);
}

TEST(MenuSettings, ThePanelOpensWithItsEventAndHidesOnceItsClosingHasPlayed) {
    TestEngine t;
    startMenu(t);
    tap(*t, "BtnSetting");
    EXPECT_EQ(eventNames(*t), std::vector<std::string>{"ClickSetting"});
    auto* ui = objectAt(*t, "Canvas/MainUI")->getComponent<eng::Animator>();
    auto* panel = objectAt(*t, "Canvas/SettingPanel");
    EXPECT_TRUE(panel->activeInHierarchy());
    // The main buttons go off as the panel comes on, and closing reverses both.
    EXPECT_EQ(ui->currentStateName(), "OffUI");
    EXPECT_EQ(panel->getComponent<eng::Animator>()->currentStateName(), "OnSetting");

    // A tap runs just two frames, too few for the closing to finish, so the panel must still be
    // active after it and hidden only once more time has run.
    tap(*t, "BtnClose");
    EXPECT_EQ(ui->currentStateName(), "OnUI");
    EXPECT_EQ(panel->getComponent<eng::Animator>()->currentStateName(), "OffSetting");
    EXPECT_TRUE(panel->activeInHierarchy()) << "still closing";
    t->runSeconds(0.3f);
    EXPECT_FALSE(panel->activeInHierarchy());
}

TEST(MenuSettings, SwitchesFlipTheRecordAndThePicturesAndRestartTheMenuTrack) {
    TestEngine t;
    startMenu(t);
    auto* mm = MusicManager::Instance;
    ASSERT_NE(mm, nullptr);
    ASSERT_NE(mm->music, nullptr);
    // The track is drawn at random, so its name is kept here and used to pick out the right
    // notices later.
    std::string track = mm->music->clip;
    EXPECT_TRUE(track == "audio/bgMain1" || track == "audio/bgMain2" || track == "audio/bgMain3") << track;
    EXPECT_TRUE(mm->music->isPlaying());
    // The track is made in the background; how far it has played is checked once it is made.
    ASSERT_TRUE(eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(30)));
    tap(*t, "BtnSetting");
    t->runSeconds(0.3f);

    // Counted before both taps: muting must not start the track and unmuting must start it once,
    // so together they add exactly one.
    int playsBefore = countNotices(*t, eng::AudioNotice::Kind::Play, track, "Music");
    tap(*t, "BtnMusic");
    // The setting works as an off flag: 1 is music off with the source muted, 0 is music on. The
    // sound setting works the same way.
    EXPECT_EQ(DataParam::music, 1);
    EXPECT_FALSE(isShown(*t, "Canvas/SettingPanel/BtnMusic/OnMusic"));
    EXPECT_TRUE(isShown(*t, "Canvas/SettingPanel/BtnMusic/OffMusic"));
    EXPECT_TRUE(mm->music->mute);
    EXPECT_TRUE(mm->music->isPlaying()) << "muted, not stopped";
    // The second of muted play shows that the track moves on, and it gives the next tap something
    // to rewind; without it a time near zero would prove nothing.
    t->runSeconds(1.0f);
    EXPECT_GT(mm->music->time(), 0.5f);

    tap(*t, "BtnMusic");
    EXPECT_EQ(DataParam::music, 0);
    EXPECT_TRUE(isShown(*t, "Canvas/SettingPanel/BtnMusic/OnMusic"));
    EXPECT_FALSE(mm->music->mute);
    EXPECT_EQ(countNotices(*t, eng::AudioNotice::Kind::Play, track, "Music"), playsBefore + 1);
    EXPECT_LT(mm->music->time(), 0.1f) << "the track starts again from its beginning";

    tap(*t, "BtnSound");
    EXPECT_EQ(DataParam::sound, 1);
    EXPECT_TRUE(mm->sound->mute);
    EXPECT_TRUE(isShown(*t, "Canvas/SettingPanel/BtnSound/OffSound"));
    tap(*t, "BtnSound");
    EXPECT_EQ(DataParam::sound, 0);
    EXPECT_FALSE(mm->sound->mute);

    // Each switch reaches the disk at once: a game killed next keeps it.
    auto onDisk = [&](const char* key) {
        // A new store loaded from the file sees only what was saved, not what the running engine
        // holds in memory.
        eng::PrefStore d(t->prefs().file());
        d.load();
        return d.getInt(key, -1);
    };
    EXPECT_EQ(onDisk("musicsetting"), 0);
    EXPECT_EQ(onDisk("soundsetting"), 0);
    // Both settings were back at 0, so each is now turned off and read straight after its own tap,
    // with no pause in between that could have done the saving.
    tap(*t, "BtnMusic");
    EXPECT_EQ(onDisk("musicsetting"), 1);
    tap(*t, "BtnSound");
    EXPECT_EQ(onDisk("soundsetting"), 1);
}

TEST(MenuSettings, StoredSwitchesAreShownAndSilenceTheMenuAtStart) {
    TestEngine t;
    t->prefs().setString("username", "Quenwyl");
    t->prefs().setInt("musicsetting", 1);
    t->prefs().setInt("soundsetting", 1);
    startMenu(t);
    // The panel is closed, so the pictures are read with activeSelf; activeInHierarchy would be
    // false for both of them.
    EXPECT_TRUE(objectAt(*t, "Canvas/SettingPanel/BtnMusic/OffMusic")->activeSelf());
    EXPECT_FALSE(objectAt(*t, "Canvas/SettingPanel/BtnMusic/OnMusic")->activeSelf());
    EXPECT_TRUE(objectAt(*t, "Canvas/SettingPanel/BtnSound/OffSound")->activeSelf());
    auto* mm = MusicManager::Instance;
    EXPECT_TRUE(mm->music->mute);
    EXPECT_TRUE(mm->sound->mute);
    // An empty clip name matches every clip, so this rules out any track on the Music source,
    // whichever was drawn.
    EXPECT_EQ(countNotices(*t, eng::AudioNotice::Kind::Play, "", "Music"), 0) << "nothing starts while music is off";
}
