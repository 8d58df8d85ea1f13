// The reduce-motion switch of the settings panels: flipped by a tap, on disk at once, and still
// set after the game is started again, in the menu's panel and the level's alike.
#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "app/options.h"
#include "data/DataParam.h"
#include "engine/render/camera.h"
#include "frontend/ScreenShake.h"
#include "menu_helpers.h"

namespace {

using menu_test::isShown;
using menu_test::tap;

// One start of the game on a given data folder, through the app's own startup calls. Two runs on
// the same folder, one after the other, act as a restart. The caller has to check ok before using
// the scene.
struct GameRun {
    GameRun(const testing_support::TempDir& d, const std::string& scene) {
        opt.headless = true;
        opt.dataDir = d.path().string();
        opt.scene = scene;
        engine = app::makeEngine(opt);
        ok = app::startFirstScene(*engine, opt);
    }
    // Reads the file through a new store, so a value held only in the engine's memory does not
    // count; -1 means the key is absent.
    int onDisk() const {
        eng::PrefStore s(engine->prefs().file());
        s.load();
        return s.getInt(DataParam::REDUCEMOTION, -1);
    }
    void openSettings() {
        tap(*engine, "BtnSetting");
        // Gives the panel time to open before anything in it is tapped.
        engine->runSeconds(0.4f);
    }
    app::Options opt;
    std::unique_ptr<eng::Engine> engine;
    bool ok = false;
};

TEST(ReduceMotion, ATapIsStoredAtOnceAndKeptAcrossARestartInBothPanels) {
    testing_support::TempDir d;
    {
        // The block ends this engine before the next one opens the same folder, while the folder
        // itself outlives both.
        GameRun menu(d, "MainMenu");
        ASSERT_TRUE(menu.ok);
        menu.engine->runSeconds(0.2f);
        EXPECT_EQ(DataParam::reduceMotion, 0) << "a new player's screen may shake";
        menu.openSettings();
        EXPECT_TRUE(isShown(*menu.engine, "Canvas/SettingPanel/BtnMotion/OnMotion"));
        EXPECT_FALSE(isShown(*menu.engine, "Canvas/SettingPanel/BtnMotion/OffMotion"));
        tap(*menu.engine, "BtnMotion");
        EXPECT_EQ(DataParam::reduceMotion, 1);
        EXPECT_EQ(menu.onDisk(), 1) << "saved when changed, not at the next pause";
        EXPECT_FALSE(isShown(*menu.engine, "Canvas/SettingPanel/BtnMotion/OnMotion"));
        EXPECT_TRUE(isShown(*menu.engine, "Canvas/SettingPanel/BtnMotion/OffMotion"));
    }
    DataParam::reduceMotion = 0;  // what a new process starts from
    {
        GameRun level(d, "PlayGame");
        ASSERT_TRUE(level.ok);
        level.engine->runSeconds(1.0f);
        EXPECT_EQ(DataParam::reduceMotion, 1) << "read back from the store";
        ASSERT_NE(ScreenShake::Instance, nullptr);
        // The same landing does shake the screen further down, once the setting is 0, so here it
        // is the setting that holds it back.
        ScreenShake::landed(50.0f);
        EXPECT_FALSE(ScreenShake::Instance->shaking()) << "the stored setting holds in the level";
        level.openSettings();
        EXPECT_TRUE(isShown(*level.engine, "Canvas/SettingPanel/BtnMotion/OffMotion"));
        tap(*level.engine, "BtnMotion");
        EXPECT_EQ(DataParam::reduceMotion, 0);
        EXPECT_EQ(level.onDisk(), 0);
        EXPECT_TRUE(isShown(*level.engine, "Canvas/SettingPanel/BtnMotion/OnMotion"));
        ScreenShake::landed(50.0f);
        EXPECT_TRUE(ScreenShake::Instance->shaking());
        // Turned back on in the middle of a shake: it stops at once.
        tap(*level.engine, "BtnMotion");
        EXPECT_FALSE(ScreenShake::Instance->shaking());
        // The offset has to return to zero too, or the picture would stay shifted.
        EXPECT_EQ(eng::Camera::main(*level.engine)->drawOffset.length(), 0.0f);
    }
    // The static outlives this test, so it is put back for those that follow.
    DataParam::reduceMotion = 0;
}

}  // namespace
