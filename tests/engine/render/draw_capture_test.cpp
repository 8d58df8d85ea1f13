/*
 * Checks saving the screen to PNG files: directly from a loaded scene at normal and double size,
 * through the headless runner at intervals and at its end, and with no drawing module present. The
 * saved files are read back and compared with the surface, or looked for by name.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/desktop_capture.h"
#include "draw_support.h"
#include "engine/core/capture.h"
#include "engine/core/log.h"
#include "engine/render/draw_system.h"
#include "support/test_engine.h"

using namespace draw_test;
using testing_support::TempDir;
using testing_support::testData;
using testing_support::TestEngine;

TEST(Captures, TheScreenIsSavedAsAPngOfTheSurfaceHeadlessAndLarger) {
    TestEngine t{testData("engine/render/data")};
    ASSERT_TRUE(t->loadSceneNow("Still"));
    t->runFrames(1);
    const auto file = captureDir() / "still.png";
    ASSERT_TRUE(eng::capture::saveScreen(file));
    eng::gfx::Surface png;
    ASSERT_TRUE(loadPng(file, png));
    const auto& surf = eng::DrawSystem::of(*t)->surface();
    ASSERT_EQ(png.width(), 720);
    ASSERT_EQ(png.height(), 1280);
    // PNG is lossless, so a tolerance of 0 is fair: no pixel may differ.
    EXPECT_EQ(differing(png, surf, surf.rect(), 0), 0);
    // The block is drawn in the middle, background around it.
    EXPECT_FALSE(near(png.at(360, 640), {0.5f, 0.5f, 0.5f, 1}, 30));

    const auto big = captureDir() / "still_x2.png";
    ASSERT_TRUE(eng::capture::saveScreen(big, 2));
    eng::gfx::Surface png2;
    ASSERT_TRUE(loadPng(big, png2));
    EXPECT_EQ(png2.width(), 1440);
    EXPECT_EQ(png2.height(), 2560);
    // At scale 2 the pixel (360, 640) lands on (720, 1280). The small tolerance allows for the
    // picture being drawn anew at the larger size.
    EXPECT_TRUE(near(png2.at(720, 1280), eng::gfx::toColor(png.at(360, 640)), 12));
    // Drawing larger for the capture leaves the game's own screen as it was.
    EXPECT_EQ(eng::DrawSystem::of(*t)->surface().width(), 720);
}

TEST(Captures, TheRunnerSavesEveryIntervalAndTheLastFrame) {
    TempDir dir;
    app::Options opt;
    opt.headless = true;
    opt.contentDir = testData("engine/render/data").string();
    opt.dataDir = (dir.path() / "data").string();
    opt.scene = "Still";
    opt.frames = 30;  // half a second
    opt.capture = (dir.path() / "last.png").string();
    // In a run of 0.5 s the captures fall due at 0.2 and 0.4; the next, at 0.6, is past the end,
    // hence two numbered files and no third.
    opt.captureEvery = 0.2;
    opt.captureDir = (dir.path() / "every").string();
    ASSERT_EQ(app::runHeadless(opt), 0);
    eng::gfx::Surface png;
    EXPECT_TRUE(loadPng(dir.path() / "last.png", png));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "every" / "frame-0001.png"));
    EXPECT_TRUE(std::filesystem::exists(dir.path() / "every" / "frame-0002.png"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "every" / "frame-0003.png"));
}

TEST(Captures, WithoutADrawingModuleACaptureFailsCleanly) {
    eng::Engine bare;
    // Must exist before the save, so that it catches the message naming the file.
    eng::LogCapture log;
    EXPECT_FALSE(eng::capture::saveScreen(captureDir() / "none.png"));
    EXPECT_TRUE(log.contains("none.png"));
}
