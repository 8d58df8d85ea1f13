// Pulling pins with the pointer: which swipes release a pin, which refuse, what is picked.
#include "engine/audio/audio_system.h"
#include "engine/render/trail_renderer.h"
#include "pins/SwipeControl.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

int dragSounds() {
    auto* nb = eng::AudioSystem::current()->nullBackend();
    int n = 0;
    for (auto& s : nb->ofKind(eng::AudioNotice::Kind::OneShot)) n += s.clip == "audio/dragKey";
    return n;
}

class Swipe : public ::testing::Test {
protected:
    void SetUp() override {
        p = std::make_unique<Play>(Options{.level = 3});
        p->start();
    }
    std::unique_ptr<Play> p;
};

struct PinCase {
    const char* pin;
    Vec2 at;  // a point on the pin
};
const PinCase kPins[] = {
    {"PinTop", {-2, 1}},
    {"PinBottom", {-1, 1}},
    {"PinLeft", {1, 2.5f}},
    {"PinRight", {1, 0.5f}},
};

TEST_F(Swipe, ATapReleasesAPinOfEveryTag) {
    for (const PinCase& c : kPins) {
        SCOPED_TRACE(c.pin);
        const int before = dragSounds();
        p->tap(c.at);
        KeyControl* k = p->key(c.pin);
        ASSERT_NE(k, nullptr);
        EXPECT_TRUE(k->canMove);
        EXPECT_EQ(stateOf(p->obj(c.pin)), "keyidle");
        EXPECT_EQ(dragSounds(), before + 1);
    }
}

struct TravelCase {
    const char* pin;
    Vec2 at;
    Vec2 travel;  // world units, release minus press
    bool released;
};
const TravelCase kTravels[] = {
    // The axis component decides; the other one plays no part, however large.
    {"PinTop", {-2, 1}, {-1.8f, 0.3f}, true},
    {"PinTop", {-2, 1}, {1.8f, -0.1f}, false},
    {"PinBottom", {-1, 1}, {2.5f, -0.2f}, true},
    {"PinBottom", {-1, 1}, {0, 0.4f}, false},
    {"PinRight", {1, 0.5f}, {0.2f, -3.0f}, true},
    {"PinRight", {1, 0.5f}, {-0.3f, 2.0f}, false},
    {"PinLeft", {1, 2.5f}, {-0.1f, 2.0f}, true},
    {"PinLeft", {1, 2.5f}, {1.5f, 0}, false},
    // Released far from the pin, the right way.
    {"PinLeft", {1, 2.5f}, {-3.0f, -4.0f}, true},
};

TEST_F(Swipe, TheTravelAlongThePinsAxisDecides) {
    for (const TravelCase& c : kTravels) {
        SCOPED_TRACE(std::string(c.pin) + (c.released ? " right way" : " wrong way"));
        p.reset();  // one engine at a time
        p = std::make_unique<Play>(Options{.level = 3});
        p->start();
        const Vec2 before = pos(p->obj(c.pin));
        const int sounds = dragSounds();
        p->swipe(c.at, c.at + c.travel);
        KeyControl* k = p->key(c.pin);
        EXPECT_EQ(k->canMove, c.released);
        EXPECT_EQ(stateOf(p->obj(c.pin)), c.released ? "keyidle" : "keymovefalse");
        EXPECT_EQ(dragSounds(), sounds + (c.released ? 1 : 0));
        p->seconds(0.5f);
        if (!c.released) {
            EXPECT_NEAR(pos(p->obj(c.pin)).x, before.x, 1e-4f);
            EXPECT_NEAR(pos(p->obj(c.pin)).y, before.y, 1e-4f);
            EXPECT_TRUE(p->obj(c.pin)->activeSelf());
        }
    }
}

TEST_F(Swipe, APinIsHeldWhileThePointerIsDownEvenOffIt) {
    p->press({-2, 1});
    EXPECT_EQ(stateOf(p->obj("PinTop")), "keyhold");
    p->move({0.5f, -3});
    p->move({1.5f, -3.5f});
    EXPECT_EQ(stateOf(p->obj("PinTop")), "keyhold");
    EXPECT_FALSE(p->key("PinTop")->canMove);
    p->release({1.5f, -3.5f});  // down: the wrong way for a top pin
    EXPECT_EQ(stateOf(p->obj("PinTop")), "keymovefalse");
}

TEST_F(Swipe, APressOnEmptySpacePicksWhatLiesFurtherOutFromTheOrigin) {
    // The ray from (0.4, 1) points away from the origin and meets the left pin above; the right
    // pin lies closer but behind the press.
    p->tap({0.4f, 1.0f});
    EXPECT_TRUE(p->key("PinLeft")->canMove);
    EXPECT_FALSE(p->key("PinRight")->canMove);
}

TEST_F(Swipe, AnUntaggedTargetOrNothingReleasesNoPin) {
    p->tap({1.5f, -2});      // a plain box
    p->tap({-2.5f, -3.5f});  // ray toward the lower left: nothing out there
    for (const PinCase& c : kPins) EXPECT_FALSE(p->key(c.pin)->canMove) << c.pin;
    EXPECT_EQ(dragSounds(), 0);
}

TEST_F(Swipe, AMovingPinCanBeSwipedAgainWithoutStopping) {
    p->tap({-1, 1});  // the bottom pin flies down
    KeyControl* k = p->key("PinBottom");
    ASSERT_TRUE(k->canMove);
    const Vec2 now = pos(p->obj("PinBottom"));
    p->swipe(now, now + Vec2{0, 1}, 1);  // up: refused
    EXPECT_EQ(stateOf(p->obj("PinBottom")), "keymovefalse");
    EXPECT_TRUE(k->canMove);
    const float y = pos(p->obj("PinBottom")).y;
    p->frames(3);
    EXPECT_LT(pos(p->obj("PinBottom")).y, y - 0.4f);
    const int sounds = dragSounds();
    const Vec2 later = pos(p->obj("PinBottom"));
    p->tap(later);  // accepted again: sound and look again, motion goes on
    EXPECT_EQ(dragSounds(), sounds + 1);
    EXPECT_EQ(stateOf(p->obj("PinBottom")), "keyidle");
    EXPECT_TRUE(k->canMove);
}

TEST_F(Swipe, TheTrailFollowsThePointerAndStartsAfreshAtEachPress) {
    eng::GameObject* trail = p->obj("Trail");
    auto* t = trail->getComponent<eng::TrailRenderer>();
    EXPECT_FALSE(trail->activeSelf());
    p->press({0, 0});
    p->move({0.5f, 0.5f});
    p->move({1.0f, 1.0f});
    EXPECT_TRUE(trail->activeSelf());
    EXPECT_NEAR(pos(trail).x, 1.0f, 1e-3f);
    EXPECT_NEAR(pos(trail).y, 1.0f, 1e-3f);
    EXPECT_GE(t->points().size(), 3u);
    p->release({1.0f, 1.0f});
    EXPECT_TRUE(trail->activeSelf()) << "left where it is at the release";
    p->press({-1.5f, -1.5f});
    ASSERT_EQ(t->points().size(), 1u);
    EXPECT_NEAR(t->points().back().pos.x, -1.5f, 1e-3f);
}

TEST_F(Swipe, NothingHappensWhileTheSettingsPanelIsOpen) {
    p->obj("SettingPanel")->setActive(true);
    p->swipe({-2, 1}, {-2, 2});
    p->tap({1, 0.5f});
    EXPECT_FALSE(p->key("PinTop")->canMove);
    EXPECT_FALSE(p->key("PinRight")->canMove);
    EXPECT_EQ(stateOf(p->obj("PinTop")), "keyidle");
    EXPECT_FALSE(p->obj("Trail")->activeSelf());
    // Closed again, the same swipe works.
    p->obj("SettingPanel")->setActive(false);
    p->swipe({-2, 1}, {-2, 2});
    EXPECT_TRUE(p->key("PinTop")->canMove);
}

TEST_F(Swipe, APressWhileThePanelIsOpenKeepsThePreviousTarget) {
    p->press({-2, 1});  // picks the top pin
    p->obj("SettingPanel")->setActive(true);
    p->release({-2, 1});
    p->press({1, 0.5f});  // on the right pin, ignored
    p->obj("SettingPanel")->setActive(false);
    p->release({1, 1.5f});  // acts on the top pin and its press at y 1: up is its way
    EXPECT_TRUE(p->key("PinTop")->canMove);
    EXPECT_FALSE(p->key("PinRight")->canMove);
}

TEST(SwipeSigns, ZeroTravelIsTheRightWayForEveryTag) {
    for (const char* tag : {"KeyTop", "KeyBottom", "KeyLeft", "KeyRight"}) {
        EXPECT_TRUE(SwipeControl::acceptsTravel(tag, {0, 0})) << tag;
        EXPECT_TRUE(SwipeControl::isPinTag(tag));
    }
    EXPECT_FALSE(SwipeControl::acceptsTravel("Untagged", {0, 0}));
}

}  // namespace
