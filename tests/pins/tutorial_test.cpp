// The first level's two-step lesson, driven by pins leaving the screen.
#include "engine/physics/box_collider.h"
#include "frontend/TutorialManager.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

const Vec2 kPin1{-1, 1};
const Vec2 kKey2{1, 1};

struct Lesson {
    explicit Lesson(Options o) : p(o) { p.start(); }
    bool locked() {
        auto* k = p.key("Key2");
        return p.obj("Mask")->getComponent<eng::BoxCollider>()->enabled() && !k->touchCollider()->enabled();
    }
    bool hand1() { return p.obj("Hand1")->activeSelf(); }
    bool hand2() { return p.obj("Hand2")->activeSelf(); }
    void pullAndWait(const char* name, Vec2 at) {
        p.tap(at);
        ASSERT_TRUE(p.key(name)->canMove) << name << " was not released";
        eng::GameObject* o = p.obj(name);
        ASSERT_TRUE(p.runUntil([&] { return !o->activeSelf(); }, 2.0f)) << name << " never left";
    }
    int stored() { return p.e().prefs().getInt(DataParam::TUTORIAL, -1); }
    Play p;
};

TEST(Tutorial, TwoStepsUnlockTheSecondPinThenHideTheHints) {
    Lesson l({.level = 1, .tutorial = 0, .storedTutorial = 0});
    EXPECT_TRUE(l.hand1());
    EXPECT_FALSE(l.hand2());
    EXPECT_TRUE(l.locked());
    // The cover takes the press: the second pin stays.
    l.p.tap(kKey2);
    EXPECT_FALSE(l.p.key("Key2")->canMove);

    l.pullAndWait("Pin1", kPin1);
    EXPECT_EQ(DataParam::tutorial, 1);
    EXPECT_FALSE(l.hand1());
    EXPECT_TRUE(l.hand2());
    EXPECT_FALSE(l.locked());

    l.pullAndWait("Key2", kKey2);
    EXPECT_EQ(DataParam::tutorial, 2);
    EXPECT_FALSE(l.hand1());
    EXPECT_FALSE(l.hand2());
    // The finished lesson is on disk at once: a game killed now never asks it again.
    EXPECT_EQ(l.stored(), 2);
    eng::PrefStore onDisk(l.p.e().prefs().file());
    onDisk.load();
    EXPECT_EQ(onDisk.getInt(DataParam::TUTORIAL, -1), 2);
}

TEST(Tutorial, AnyReleasedPinAdvancesIt) {
    Lesson l({.level = 1, .tutorial = 0, .storedTutorial = 0});
    l.pullAndWait("Pin3", {-2.3f, 2});
    EXPECT_EQ(DataParam::tutorial, 1);
    EXPECT_FALSE(l.locked());
}

TEST(Tutorial, APinThatWasNotMovingDoesNotAdvanceIt) {
    Lesson l({.level = 1, .tutorial = 0, .storedTutorial = 0});
    eng::GameObject* pin = l.p.obj("Pin1");
    pin->transform().setPosition({40, 1, 0});
    l.p.frames(1);
    EXPECT_FALSE(pin->activeSelf());
    EXPECT_EQ(DataParam::tutorial, 0);
    EXPECT_TRUE(l.hand1());
    EXPECT_TRUE(l.locked());
}

TEST(Tutorial, AHalfDoneLessonStartsAgainFromStepOne) {
    Lesson l({.level = 1, .tutorial = 1, .storedTutorial = 1});
    EXPECT_EQ(DataParam::tutorial, 0);
    EXPECT_EQ(l.stored(), 0);
    EXPECT_TRUE(l.hand1());
    EXPECT_TRUE(l.locked());
    l.pullAndWait("Pin1", kPin1);
    EXPECT_EQ(DataParam::tutorial, 1);
}

TEST(Tutorial, AFinishedLessonNotYetStoredDoesNotLockTheSecondPin) {
    // Finished in this run, the store still holds 0 until a save: replaying the first level
    // must not show step one, since no step would ever unlock the pin again.
    Lesson l({.level = 1, .tutorial = 2, .storedTutorial = 0});
    EXPECT_EQ(l.stored(), 2);
    EXPECT_FALSE(l.locked());
    EXPECT_FALSE(l.hand1());
    EXPECT_FALSE(l.hand2());
    l.pullAndWait("Key2", kKey2);
    EXPECT_EQ(DataParam::tutorial, 2);
}

TEST(Tutorial, LaterLevelsNeverCallTheSteps) {
    Lesson l({.level = 7, .tutorial = 0, .storedTutorial = 0});
    l.pullAndWait("Pin1", kPin1);
    l.pullAndWait("Pin3", {-2.3f, 2});
    EXPECT_EQ(DataParam::tutorial, 0);
    EXPECT_TRUE(l.locked());
}

}  // namespace
