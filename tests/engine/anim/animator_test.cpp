/*
 * Drives an Animator through the Anim/Probe controller in fixed 0.1 s frames and checks its
 * states, parameters, transitions, clip events and cached controller. Tests change parameters or
 * call play, advance the engine, then read the animator's state and what EventProbe counted. A
 * parameter change acts at the next frame, while play switches at once. A frame that takes a
 * transition leaves the new state at time 0, so time in it counts from the following frame. The
 * later tests feed in broken or absent controller files and finally load every controller in the
 * game content.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "support/test_engine.h"

using testing_support::testData;
using testing_support::TestEngine;

namespace {

// Receives the probe controller's events. "Interrupt" plays Idle from inside an event.
class EventProbe : public eng::Component {
public:
    int hits = 0;
    std::vector<int> counts;
    // Set by the fixture; while it is null, Interrupt does nothing.
    eng::Animator* animator = nullptr;
    void Hit() { ++hits; }
    void Count(int n) { counts.push_back(n); }
    // Changes the animator's state while that animator is still advancing and firing events, the
    // case PlayingFromAnEventDropsTheRestOfTheOldState depends on.
    void Interrupt() {
        if (animator) animator->play("Idle");
    }
};

// Event and exit times in the tests are worked out in steps of this size, so changing it shifts
// the frame on which they are expected.
constexpr float kDt = 0.1f;

// Builds a fresh engine for each test, with one object carrying both the probe and the animator,
// so events find their receiver on the animator's own object. The operation names registered here
// must match those in the controller file. The registration runs again for every test in the
// process. The pointers refer to things made through the engine and are not to be used once the
// object is destroyed.
struct AnimFixture : ::testing::Test {
    AnimFixture() : te(testData("engine/anim/data")) {
        eng::registry()
            .component<EventProbe>("EventProbe")
            .op("Hit", &EventProbe::Hit)
            .op("Count", &EventProbe::Count)
            .op("Interrupt", &EventProbe::Interrupt);
        obj = te->createObject("Hero");
        probe = obj->addComponent<EventProbe>();
        anim = obj->addComponent<eng::Animator>();
        anim->controller = "Anim/Probe";
        probe->animator = anim;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) te->frame(kDt);
    }
    TestEngine te;
    eng::GameObject* obj = nullptr;
    EventProbe* probe = nullptr;
    eng::Animator* anim = nullptr;
};

// No frame has run yet, so the default state and parameters must be readable before the first
// advance.
TEST_F(AnimFixture, StartsInTheDefaultStateWithDefaultParameters) {
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_FLOAT_EQ(anim->currentStateLength(), 1.0f);
    EXPECT_FLOAT_EQ(anim->getFloat("speedF"), 1.0f);
    EXPECT_EQ(anim->getInteger("TypeStatus"), 0);
    EXPECT_FALSE(anim->getBool("isMove"));
}

// Each row: parameter changes applied one after the other, one frame after each, and the
// state expected after the last one.
struct TransitionCase {
    // Becomes the last part of the test's name, so it must be unique and made of characters
    // GoogleTest accepts there.
    const char* name;
    std::vector<std::function<void(eng::Animator&)>> steps;
    const char* expected;
};

// WithParamInterface is used because AnimFixture already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class Transitions : public AnimFixture, public ::testing::WithParamInterface<TransitionCase> {};

TEST_P(Transitions, FollowParameters) {
    // The frame after each step lets its transition happen before the next change. In
    // FloatGreaterRuns the first frame reaches Walk, and only from there does speedF 3.0 lead to
    // Run.
    for (auto& step : GetParam().steps) {
        step(*anim);
        frames(1);
    }
    EXPECT_EQ(anim->currentStateName(), GetParam().expected);
}

using A = eng::Animator;
INSTANTIATE_TEST_SUITE_P(
    Probe, Transitions,
    ::testing::Values(
        TransitionCase{"BoolTrueWalks", {[](A& a) { a.setBool("isMove", true); }}, "Walk"},
        TransitionCase{"BoolFalseReturns",
                       {[](A& a) { a.setBool("isMove", true); }, [](A& a) { a.setBool("isMove", false); }},
                       "Idle"},
        TransitionCase{"IntEqualsActs", {[](A& a) { a.setInteger("TypeStatus", 1); }}, "Action"},
        TransitionCase{"IntOtherValueStays", {[](A& a) { a.setInteger("TypeStatus", 2); }}, "Idle"},
        TransitionCase{"FloatGreaterRuns",
                       {[](A& a) { a.setBool("isMove", true); }, [](A& a) { a.setFloat("speedF", 3.0f); }},
                       "Run"},
        TransitionCase{"FloatAtThresholdIsNotGreater",
                       {[](A& a) { a.setBool("isMove", true); }, [](A& a) { a.setFloat("speedF", 2.5f); }},
                       "Walk"},
        TransitionCase{"FloatLessWalksAgain",
                       {[](A& a) { a.setBool("isMove", true); }, [](A& a) { a.setFloat("speedF", 3.0f); },
                        [](A& a) { a.setFloat("speedF", 1.0f); }},
                       "Walk"},
        TransitionCase{"TriggerJumps", {[](A& a) { a.setTrigger("hit"); }}, "Jump"},
        TransitionCase{"ResetTriggerDoesNotJump",
                       {[](A& a) {
                           // Both calls share one step, so no frame runs between them; as two
                           // steps, the first frame would already have jumped.
                           a.setTrigger("hit");
                           a.resetTrigger("hit");
                       }},
                       "Idle"},
        TransitionCase{"WrongTypeIsIgnored", {[](A& a) { a.setInteger("isMove", 1); }}, "Idle"},
        TransitionCase{"AnyStateFromIdle", {[](A& a) { a.setBool("isDie", true); }}, "Die"},
        TransitionCase{"AnyStateFromWalk",
                       {[](A& a) { a.setBool("isMove", true); }, [](A& a) { a.setBool("isDie", true); }},
                       "Die"},
        TransitionCase{"AnyStateFromAction",
                       {[](A& a) { a.setInteger("TypeStatus", 1); }, [](A& a) { a.setBool("isDie", true); }},
                       "Die"},
        // The any-state transition outranks the state's own: both hold, death wins.
        TransitionCase{"AnyStateFirst",
                       {[](A& a) {
                           a.setBool("isMove", true);
                           a.setBool("isDie", true);
                       }},
                       "Die"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnimFixture, ParameterChangesTakeEffectAtTheNextAdvance) {
    anim->setBool("isMove", true);
    EXPECT_EQ(anim->currentStateName(), "Idle");
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Walk");
}

TEST_F(AnimFixture, TriggerIsConsumedByItsTransition) {
    anim->setTrigger("hit");
    frames(1);
    ASSERT_EQ(anim->currentStateName(), "Jump");
    anim->play("Idle");  // back in Idle without a new trigger: no second jump
    // Two frames are enough to expose a leftover trigger: the first would enter Jump at time 0 and
    // the second bring it to 0.1, where Interrupt is not yet passed. A third would fire Interrupt,
    // return to Idle and hide the second jump.
    frames(2);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimFixture, AnyStateDoesNotRestartTheStateItLeadsTo) {
    anim->setBool("isDie", true);
    frames(1);
    ASSERT_EQ(anim->currentStateName(), "Die");
    // isDie stays true, so the any-state transition still holds on each of these frames. If it
    // could re-enter Die, the state time would keep going back to 0 instead of reaching 0.3.
    frames(3);
    EXPECT_EQ(anim->currentStateName(), "Die");
    EXPECT_NEAR(anim->stateTime(), 3 * kDt, 1e-4);
}

TEST_F(AnimFixture, ExitTimeLeavesAtTheEndOfTheClip) {
    anim->play("Action");  // 0.5 s, not looping, exit at 1.0
    // Four frames give 0.4 s of a 0.5 s clip, a normalized time of 0.8; the fifth reaches 1.0 and
    // takes the exit.
    frames(4);
    EXPECT_EQ(anim->currentStateName(), "Action");
    EXPECT_NEAR(anim->normalizedTime(), 0.8f, 1e-4);
    frames(1);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimFixture, LoopingExitTimeWaitsForTheEndOfThePass) {
    anim->play("Spin");  // 0.5 s loop; leaves at a pass end once TypeStatus != 0
    frames(6);           // 0.6 s: the first pass end went by with the condition false
    EXPECT_EQ(anim->currentStateName(), "Spin");
    // The value 2 meets Spin's condition without meeting Idle's own transition, which waits for 1.
    anim->setInteger("TypeStatus", 2);
    frames(3);  // 0.9 s: holds, but not at a pass end
    EXPECT_EQ(anim->currentStateName(), "Spin");
    frames(1);  // 1.0 s: end of the second pass
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimFixture, EventsCallOperationsByNameWithTheirArgument) {
    anim->play("Action");
    frames(1);  // 0..0.1: the event at 0.1 is not passed yet
    EXPECT_EQ(probe->hits, 0);
    // This frame covers 0.1 to 0.2. An event fires in the frame that starts at its time, not in
    // the one that ends there, so none is missed or fired twice across frames.
    frames(1);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_TRUE(probe->counts.empty());
    frames(2);
    EXPECT_EQ(probe->hits, 1);
    EXPECT_EQ(probe->counts, std::vector<int>{7});
}

TEST_F(AnimFixture, LoopingEventsFireOncePerPass) {
    anim->play("Spin");  // event at 0.25 of a 0.5 s loop
    frames(7);           // 0.7 s
    EXPECT_EQ(probe->hits, 1);
    frames(1);  // 0.8 s: the second pass's
    EXPECT_EQ(probe->hits, 2);
    // Counts by time passed: 0.25 and 0.75 have fired by 0.8 s, and the ten further frames add
    // 1.25 and 1.75, making four.
    frames(10);  // to 1.8 s: 1.25 and 1.75
    EXPECT_EQ(probe->hits, 4);
}

TEST_F(AnimFixture, LongFrameFiresEachPassItCrosses) {
    anim->play("Spin");
    anim->speed = 10;  // each 0.1 s frame covers two passes of 0.5 s
    // One frame advances 0.1 * 10 = 1.0 s and passes the event at 0.25 and again at 0.75, so both
    // must fire within a single advance.
    frames(1);
    EXPECT_EQ(probe->hits, 2);
}

TEST_F(AnimFixture, PlayingFromAnEventDropsTheRestOfTheOldState) {
    anim->play("Jump");  // Interrupt at 0.1 plays Idle; Hit at 0.2 must not fire
    // Left alone, Jump would reach 0.5 s in five frames, well past Hit, so zero hits shows the old
    // state's events were dropped.
    frames(5);
    EXPECT_EQ(probe->hits, 0);
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimFixture, EventWithoutReceiverWarnsOnce) {
    eng::LogCapture log;
    anim->play("Mute");
    frames(1);
    // Playing from the start makes the event due a second time, so a count of one shows the
    // warning is not repeated.
    anim->play("Mute");
    frames(1);
    EXPECT_EQ(log.count("NobodyHasThis"), 1);
}

TEST_F(AnimFixture, PlayRestartsAndReportsTheNewStateAtOnce) {
    anim->play("Action");
    frames(2);
    ASSERT_EQ(probe->hits, 1);
    anim->play("Action");  // again while in it: from the start
    EXPECT_EQ(anim->stateTime(), 0.0f);
    // Two frames from time 0 pass the event at 0.1 again, raising the hits from 1 to 2; without
    // the restart it would already lie behind.
    frames(2);
    EXPECT_EQ(probe->hits, 2);

    anim->play("Die");
    EXPECT_EQ(anim->currentStateName(), "Die");
    EXPECT_FLOAT_EQ(anim->currentStateLength(), 1.0f);
}

TEST_F(AnimFixture, PlayUnknownStateLogsAndKeepsTheState) {
    anim->play("Die");
    frames(2);
    eng::LogCapture log;
    anim->play("Dei");
    EXPECT_TRUE(log.contains("Dei"));
    EXPECT_EQ(anim->currentStateName(), "Die");
    // The time is still 0.2, so the failed play neither changed the state nor restarted it.
    EXPECT_NEAR(anim->stateTime(), 2 * kDt, 1e-4);
}

TEST_F(AnimFixture, DeactivationReturnsToDefaults) {
    anim->setInteger("TypeStatus", 1);
    frames(1);
    ASSERT_EQ(anim->currentStateName(), "Action");
    obj->setActive(false);
    // Three frames of an active Action would pass its event at 0.1, so zero hits shows that time
    // stood still.
    frames(3);  // an inactive animator does not advance or fire
    EXPECT_EQ(probe->hits, 0);
    obj->setActive(true);
    // Read with no frame in between: the reset does not wait for an advance. TypeStatus has to go
    // back as well, or its old value of 1 would lead from Idle to Action again.
    EXPECT_EQ(anim->currentStateName(), "Idle");
    EXPECT_EQ(anim->getInteger("TypeStatus"), 0);
}

TEST_F(AnimFixture, RendererSeesStateAndClipTime) {
    anim->play("Spin");
    frames(7);
    ASSERT_NE(anim->currentState(), nullptr);
    EXPECT_NEAR(anim->clipTime(), 0.2f, 1e-4);  // 0.7 s into a 0.5 s loop
    anim->play("Die");
    // Fifteen frames make 1.5 s in a clip of 1.0 s that does not loop, so the clip time stops at
    // its length where Spin's wrapped round.
    frames(15);
    EXPECT_NEAR(anim->clipTime(), 1.0f, 1e-4);  // held at the end
    EXPECT_TRUE(anim->currentState()->pose.contains("Body"));
}

TEST_F(AnimFixture, ControllersAreCachedAndShared) {
    auto* other = te->createObject("Enemy")->addComponent<eng::Animator>();
    other->controller = "Anim/Probe";
    ASSERT_TRUE(anim->ensureController());
    ASSERT_TRUE(other->ensureController());
    // The same asset serves both animators, yet the parameter set on one below moves only that
    // one, so state and parameters must live in the animator and not in the shared controller.
    EXPECT_EQ(anim->controllerAsset().get(), other->controllerAsset().get());
    other->setBool("isMove", true);
    frames(1);
    EXPECT_EQ(other->currentStateName(), "Walk");
    EXPECT_EQ(anim->currentStateName(), "Idle");
}

TEST_F(AnimFixture, DestroyedAnimatorLeavesTheSystem) {
    auto* sys = te->module<eng::AnimationSystem>();
    ASSERT_NE(sys, nullptr);
    int before = sys->activeCount();
    // From here on obj, probe and anim must not be used. The frames that follow give the engine
    // time to complete the removal before the count is read.
    te->destroy(obj);
    frames(2);
    EXPECT_EQ(sys->activeCount(), before - 1);
}

// ---- bad controller files ------------------------------------------------------

struct BadController {
    const char* name;
    const char* json;
    const char* field;  // must appear in the error
};

class BadControllers : public ::testing::TestWithParam<BadController> {};

TEST_P(BadControllers, NameTheFileAndFieldAndLeaveTheAnimatorInert) {
    // Declared before the engine so that it is destroyed after it, keeping the directory there for
    // the engine's whole life.
    testing_support::TempDir content;
    content.write("Anim/Bad.json", GetParam().json);
    TestEngine te(content.path());
    eng::LogCapture log;
    auto* a = te->createObject("Pin")->addComponent<eng::Animator>();
    // A controller is named by its path under the content root without the extension, so this
    // refers to Anim/Bad.json.
    a->controller = "Anim/Bad";
    // Calls on an animator whose controller failed to load must do nothing, and the frames after
    // them must leave the state name empty.
    a->play("Idle");
    a->setBool("isMove", true);
    te->runFrames(3);
    EXPECT_EQ(a->currentStateName(), "");
    EXPECT_EQ(a->controllerAsset(), nullptr);
    EXPECT_TRUE(log.contains("Bad.json")) << "log lacks the file";
    EXPECT_TRUE(log.contains(GetParam().field)) << "log lacks " << GetParam().field;
}

// The expected text is the path of the faulty field, with list positions counted from 0. In
// NotJson there is no field to name, so the file name is expected again. LengthBeyondAFloat uses
// 1e39, which a double can hold but a float, ending near 3.4e38, cannot. The last case has neither
// an exit time nor a condition, so nothing would decide when to leave.
INSTANTIATE_TEST_SUITE_P(
    Files, BadControllers,
    ::testing::Values(
        BadController{"NotJson", "{ \"states\": [", "Bad.json"},
        BadController{"NoStates", R"({ "parameters": [] })", "states"},
        BadController{"MissingLength", R"({ "states": [ { "name": "Idle" } ] })", "states[0].length"},
        BadController{"UnknownStateField", R"({ "states": [ { "name": "Idle", "length": 1, "lop": true } ] })",
                      "states[0].lop"},
        BadController{"UnknownDefault", R"({ "default": "Run", "states": [ { "name": "Idle", "length": 1 } ] })",
                      "default"},
        BadController{"BadParamType", R"({ "parameters": [ { "name": "x", "type": "double" } ],
                                           "states": [ { "name": "Idle", "length": 1 } ] })",
                      "parameters[0].type"},
        BadController{"EventOutsideClip",
                      R"({ "states": [ { "name": "Idle", "length": 1, "events": [ { "time": 2, "op": "A" } ] } ] })",
                      "states[0].events[0].time"},
        BadController{"TransitionToUnknown", R"({ "states": [ { "name": "Idle", "length": 1 } ],
                                                  "transitions": [ { "from": "Idle", "to": "Nope", "exitTime": 1 } ] })",
                      "transitions[0].to"},
        BadController{"ConditionOnUnknownParam", R"({ "states": [ { "name": "Idle", "length": 1 } ],
            "transitions": [ { "from": "*", "to": "Idle", "conditions": [ { "param": "isDie", "mode": "true" } ] } ] })",
                      "transitions[0].conditions[0].param"},
        BadController{"NumberModeOnBool", R"({ "parameters": [ { "name": "b", "type": "bool" } ],
            "states": [ { "name": "Idle", "length": 1 } ],
            "transitions": [ { "from": "*", "to": "Idle", "conditions": [ { "param": "b", "mode": "Greater", "value": 1 } ] } ] })",
                      "transitions[0].conditions[0].mode"},
        BadController{"LengthBeyondAFloat", R"({ "states": [ { "name": "Idle", "length": 1e39 } ] })",
                      "states[0].length: expected a finite number"},
        BadController{"TransitionWithNothingToWaitFor", R"({ "states": [ { "name": "Idle", "length": 1 } ],
                                                 "transitions": [ { "from": "Idle", "to": "Idle" } ] })",
                      "transitions[0]"}),
    [](const auto& info) { return std::string(info.param.name); });

// Unlike the cases above there is no file at all, so the log has to give the controller's name as
// it was asked for.
TEST(AnimatorMissing, MissingControllerFileIsAnErrorNotACrash) {
    testing_support::TempDir content;
    TestEngine te(content.path());
    eng::LogCapture log;
    auto* a = te->createObject("Pin")->addComponent<eng::Animator>();
    a->controller = "Anim/Nowhere";
    a->play("keyhold");
    te->runFrames(2);
    EXPECT_TRUE(log.contains("Anim/Nowhere"));
    EXPECT_EQ(a->currentStateName(), "");
}

// Every controller the game ships must load.
TEST(GameControllers, AllParse) {
    namespace fs = std::filesystem;
    fs::path dir = testing_support::gameContent() / "Anim";
    // Reported as skipped and not as passed, so a run without controllers does not look like a
    // successful check.
    if (!fs::exists(dir)) GTEST_SKIP() << "no controllers in the game content yet";
    TestEngine te;
    auto* sys = te->module<eng::AnimationSystem>();
    ASSERT_NE(sys, nullptr);
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        // Turns a file path into the name an animator would use: Anim/Sub/X.json under the content
        // root becomes Anim/Sub/X, with forward slashes on every platform.
        std::string rel = fs::relative(e.path(), testing_support::gameContent()).replace_extension().generic_string();
        // A new capture for each file, so the last line quoted on failure belongs to that file.
        // The check does not stop the loop, and one run reports every controller that fails.
        eng::LogCapture log;
        EXPECT_NE(sys->controller(rel), nullptr) << rel << ": " << (log.lines().empty() ? "" : log.lines().back());
    }
}

}  // namespace
