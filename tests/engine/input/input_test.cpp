/*
 * Tests input from both ends: raw pointer and key calls or a parsed script go in, and components
 * in a loaded scene record what they read on each frame. The fixture registers the component
 * types, loads the scene and then feeds input while running frames. The parser is also tested
 * alone, and a last test plays script files through the headless app.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/app.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/input/input_script.h"
#include "support/test_engine.h"

using testing_support::TempDir;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

// What a game component reading Input in its per-frame tick sees, frame by frame.
class InputProbe : public eng::Component {
public:
    // One frame's view of the input. The pointer state is held by value, so a stored sample
    // doesn't change as later frames run.
    struct Sample {
        long long frame;
        eng::PointerState p;
        bool spacePressed, spaceHeld, spaceReleased;
    };
    // Static, so that tests can read the samples without finding the component; the fixture has to
    // clear them because they outlast its engine.
    static std::vector<Sample>& samples() {
        static std::vector<Sample> s;
        return s;
    }
    static std::vector<std::string>& notices() {
        static std::vector<std::string> n;
        return n;
    }
    void onUpdate() override {
        auto* in = eng::Input::current();
        // The three spellings of the key are deliberate: the key tests pass only if lookup by name
        // ignores case.
        samples().push_back({engine().time().frameCount, in->pointer(), in->keyPressed("space"), in->keyHeld("Space"),
                             in->keyReleased("SPACE")});
    }
    void onAppPause(bool p) override { notices().push_back(p ? "pause" : "resume"); }
    void onAppFocus(bool f) override { notices().push_back(f ? "focus" : "blur"); }
    void onAppQuit() override { notices().push_back("quit"); }
};

// Writes one letter per call, so the string shows both how many taps arrived and in which order.
class TapCounter : public eng::Component {
public:
    std::string taps;
    void Left() { taps += "L"; }
    void Right() { taps += "R"; }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration comes before the scene load because no test here adds these components in
        // code: they come from the scene, by registered name.
        eng::registry().component<InputProbe>("InputProbe");
        eng::registry()
            .component<TapCounter>("TapCounter")
            .op("Left", &TapCounter::Left)
            .op("Right", &TapCounter::Right);
        InputProbe::samples().clear();
        InputProbe::notices().clear();
        // If this fails, GoogleTest skips the test body, so no test runs with input still null.
        ASSERT_TRUE(t->loadSceneNow("Taps"));
        input = t->module<eng::Input>();
    }
    // Parses the text as "test.input", the name that error messages then carry, and runs the given
    // number of frames. A failed parse returns from play() alone, and the calling test goes on to
    // its own checks.
    void play(const std::string& text, int frames) {
        std::string err;
        auto script = eng::InputScript::parse(text, "test.input", err);
        ASSERT_TRUE(script) << err;
        input->setScript(std::move(*script));
        t->runFrames(frames);
    }
    // Frames on which a sample has the given property.
    template <class F>
    std::vector<long long> framesWhere(F f) const {
        std::vector<long long> out;
        for (auto& s : InputProbe::samples())
            if (f(s)) out.push_back(s.frame);
        return out;
    }
    // GoogleTest builds a new fixture for each test, so frame counts start afresh and scripted
    // times map straight to frames: 0.1 s at 60 frames a second is frame 6.
    TestEngine t{testData("engine/input/data")};
    eng::Input* input = nullptr;
};

TEST_F(InputTest, ScriptedPointerIsDownHeldAndUpOnTheRightFrames) {
    // At 60 frames a second: the press is due on frame 6, the move on 12, the release on 18.
    play("# a swipe\n\n0.1 down 100 200\n0.2 move 150 260\n0.3 up 180 300\n", 30);
    using S = InputProbe::Sample;
    auto down = framesWhere([](const S& s) { return s.p.wentDown; });
    auto up = framesWhere([](const S& s) { return s.p.wentUp; });
    auto held = framesWhere([](const S& s) { return s.p.held; });
    ASSERT_EQ(down.size(), 1u);
    ASSERT_EQ(up.size(), 1u);
    EXPECT_EQ(down[0], 6);
    EXPECT_EQ(up[0], 18);
    // Held from the press frame up to, not including, the release frame, without a gap.
    ASSERT_EQ(held.size(), 12u);
    EXPECT_EQ(held.front(), 6);
    EXPECT_EQ(held.back(), 17);
    for (auto& s : InputProbe::samples()) {
        if (s.frame == 6) {
            EXPECT_EQ(s.p.position, (eng::Vec2{100, 200}));
        } else if (s.frame == 12) {
            EXPECT_EQ(s.p.position, (eng::Vec2{150, 260}));
        } else if (s.frame == 18) {
            EXPECT_EQ(s.p.position, (eng::Vec2{180, 300}));
        }
    }
    EXPECT_TRUE(input->scriptFinished());
}

TEST_F(InputTest, PressAndReleaseWithinOneFrameReachReadersOnConsecutiveFrames) {
    // Uses up frame 1, so the calls below are first seen by components on frame 2.
    t->runFrames(1);
    input->pointerDown(10, 20);
    input->pointerMove(30, 40);
    input->pointerUp(50, 60);
    input->keyDown("Space");
    input->keyUp("space");
    t->runFrames(3);
    input->pointerDown(70, 80);  // a quick click with no move between
    input->pointerUp(70, 80);
    t->runFrames(3);
    using S = InputProbe::Sample;
    // The first click goes down on frame 2 and up on 3; frame 4 is idle. The second, made after
    // frame 4, goes down on 5 and up on 6. Had both halves landed on one frame, a reader polling
    // once per frame could miss the press.
    EXPECT_EQ(framesWhere([](const S& s) { return s.p.wentDown; }), (std::vector<long long>{2, 5}));
    EXPECT_EQ(framesWhere([](const S& s) { return s.p.held; }), (std::vector<long long>{2, 5}));
    EXPECT_EQ(framesWhere([](const S& s) { return s.p.wentUp; }), (std::vector<long long>{3, 6}));
    // The press frame reports the press position; the move is not lost.
    auto& all = InputProbe::samples();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[1].p.position, (eng::Vec2{10, 20}));
    // Samples start at frame 1, so all[1] is frame 2 and all[2] is frame 3. By then the pointer is
    // at the release point, past the move to (30, 40).
    EXPECT_EQ(all[2].p.position, (eng::Vec2{50, 60}));
    // Keys by name, whatever the case: pressed and held on one frame, released on a later one.
    EXPECT_EQ(framesWhere([](const S& s) { return s.spacePressed; }).size(), 1u);
    EXPECT_EQ(framesWhere([](const S& s) { return s.spaceHeld; }).size(), 1u);
    auto rel = framesWhere([](const S& s) { return s.spaceReleased; });
    auto prs = framesWhere([](const S& s) { return s.spacePressed; });
    ASSERT_EQ(rel.size(), 1u);
    EXPECT_GT(rel[0], prs[0]);
}

TEST_F(InputTest, KeyLinesPressAndRelease) {
    play("0.05 key space\n", 10);
    using S = InputProbe::Sample;
    auto prs = framesWhere([](const S& s) { return s.spacePressed; });
    auto rel = framesWhere([](const S& s) { return s.spaceReleased; });
    ASSERT_EQ(prs.size(), 1u);
    ASSERT_EQ(rel.size(), 1u);
    // One key line gives both halves, with the release exactly one frame after the press.
    EXPECT_EQ(rel[0], prs[0] + 1);
    EXPECT_FALSE(input->keyHeld("space"));
}

TEST_F(InputTest, TapPressesTheNamedButtonAndWorldPointsGoThroughTheMainCamera) {
    // The name in a tap line may contain spaces, as "Btn Right" does. The last line has no
    // matching up, so the pointer is still held when the frames run out.
    play("0.1 tap Btn Right\n0.3 tap BtnLeft\n0.5 down world 2 3\n", 40);
    EXPECT_EQ(t->find("Logic")->getComponent<TapCounter>()->taps, "RL");
    // The camera sits at (2, 3): its position is the middle of the 720 x 1280 screen.
    const auto& p = input->pointer();
    EXPECT_TRUE(p.held);
    EXPECT_NEAR(p.position.x, 360, 1e-3);
    EXPECT_NEAR(p.position.y, 640, 1e-3);
}

TEST_F(InputTest, TapOnAMissingWidgetIsAnErrorNamingTheLineAndTheRestStillPlays) {
    eng::LogCapture log;
    play("0.1 tap Nowhere\n0.2 tap BtnLeft\n", 30);
    // The bad name parses without complaint, since play() asserts that; the error appears only
    // when the tap is played and no such widget is found.
    EXPECT_TRUE(log.contains("test.input:1:"));
    EXPECT_TRUE(log.contains("Nowhere"));
    EXPECT_EQ(t->find("Logic")->getComponent<TapCounter>()->taps, "L");
}

TEST_F(InputTest, AppNoticesReachComponentsInScriptOrderAndQuitEndsTheRun) {
    play("0.1 pause\n0.2 resume\n0.3 blur\n0.4 focus\n0.5 quit\n", 40);
    EXPECT_EQ(InputProbe::notices(), (std::vector<std::string>{"pause", "resume", "blur", "focus", "quit"}));
    EXPECT_TRUE(t->quitRequested());
}

TEST(InputScriptParse, ABadLineIsAnErrorNamingFileAndLineAndNothingIsKept) {
    struct Case {
        const char* line;
        const char* says;
    };
    // Each case pairs a bad line with text the message must contain. The numeric ones probe the
    // limits: 1e999 is too big for a double, while 1e39 and -3.5e38 fit a double but lie outside
    // the range of a float, about 3.4e38 either way.
    const Case cases[] = {
        {"0.5 jump 1 2", "jump"},      {"soon down 1 2", "soon"},
        {"-1 down 1 2", "-1"},         {"0.5 down 1", "<x> <y>"},
        {"0.5 down 1 2 3", "<x> <y>"}, {"0.5 down world 1", "world"},
        {"0.5 move x 2", "x 2"},       {"0.5 key", "key"},
        {"0.5 key a b", "key"},        {"0.5 tap", "tap"},
        {"0.5 pause now", "pause"},    {"0.5", "seconds"},
        {"1e999 quit", "1e999"},       {"0.5 down world 1e39 1e39", "range"},
        {"0.5 up -3.5e38 0", "range"},
    };
    for (const Case& c : cases) {
        // The bad line is the fourth, after a comment, a good line and a blank one, so the
        // expected ":4:" also proves that skipped lines are counted.
        std::string text = "# header\n0.1 down 1 2\n\n" + std::string(c.line) + "\n0.9 up 1 2\n";
        std::string err;
        auto s = eng::InputScript::parse(text, "levels.input", err);
        EXPECT_FALSE(s.has_value()) << c.line;
        // A result of 0 from rfind with start 0 means the message begins with this prefix.
        EXPECT_EQ(err.rfind("levels.input:4: ", 0), 0u) << c.line << " -> " << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << c.line << " -> " << err;
    }
}

TEST(InputScriptParse, EveryFormReadsAndLinesPlayInTimeOrder) {
    std::string err;
    auto s = eng::InputScript::parse(
        "  # comment\n2 quit\n0.5 down world -1.5 2.25\r\n1 tap Play Button \n0.5 key Escape\n1.5 blur\n", "x", err);
    ASSERT_TRUE(s) << err;
    using V = eng::ScriptEvent::Verb;
    const auto& ev = s->events();
    ASSERT_EQ(ev.size(), 5u);
    EXPECT_EQ(ev[0].verb, V::Down);
    EXPECT_TRUE(ev[0].world);
    EXPECT_EQ(ev[0].pos, (eng::Vec2{-1.5f, 2.25f}));
    // Events are sorted by time but keep their line in the text: this one plays first yet stands
    // third, after the comment and the quit line.
    EXPECT_EQ(ev[0].line, 3);
    EXPECT_EQ(ev[1].verb, V::Key);  // same time as the line before it: file order kept
    EXPECT_EQ(ev[1].name, "Escape");
    EXPECT_EQ(ev[2].verb, V::Tap);
    EXPECT_EQ(ev[2].name, "Play Button");
    EXPECT_EQ(ev[3].verb, V::Blur);
    EXPECT_EQ(ev[4].verb, V::Quit);
}

TEST(InputScriptFile, HeadlessRunRefusesABadScriptAndPlaysAGoodOne) {
    TempDir dir;
    app::Options opt;
    opt.headless = true;
    opt.contentDir = testData("engine/input/data").string();
    opt.dataDir = dir.path().string();
    opt.scene = "Taps";
    opt.frames = 600;
    // This test has no fixture, so it registers the scene's component types itself.
    eng::registry().component<InputProbe>("InputProbe");
    eng::registry().component<TapCounter>("TapCounter").op("Left", &TapCounter::Left).op("Right", &TapCounter::Right);

    opt.inputFile = dir.write("bad.input", "0.1 down 1 2\n0.2 wiggle\n").string();
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    // A script that doesn't parse gives exit code 2, while the good run below gives 0.
    EXPECT_EQ(app::runHeadless(opt), 2);
    std::string err = testing::internal::GetCapturedStderr();
    // Ends the capture; GoogleTest allows one stdout capture at a time, and another starts below.
    testing::internal::GetCapturedStdout();
    EXPECT_NE(err.find("bad.input:2:"), std::string::npos) << err;

    // The quit line ends the run long before the frame limit.
    InputProbe::notices().clear();
    opt.inputFile = dir.write("good.input", "0.1 tap BtnLeft\n0.5 quit\n").string();
    long long frames = -1;
    std::string taps;
    testing::internal::CaptureStdout();
    // The callback copies out what it needs while the engine is at hand. frames starts at -1, so
    // the check that it is above 0 also proves the callback ran.
    EXPECT_EQ(app::runHeadless(opt, {[&](eng::Engine& e) {
                                   frames = e.time().frameCount;
                                   taps = e.find("Logic")->getComponent<TapCounter>()->taps;
                               }}),
              0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(taps, "L");
    EXPECT_EQ(InputProbe::notices(), std::vector<std::string>{"quit"});
    EXPECT_GT(frames, 0);
    // Quit is due at 0.5 s, about frame 30 at 60 frames a second, so 60 leaves slack while staying
    // far below the limit of 600.
    EXPECT_LT(frames, 60);
}

}  // namespace
