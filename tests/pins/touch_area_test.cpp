// Pins are easy to grab: a press within 32 reference pixels of a pin's middle line picks it,
// however thin it is drawn and whatever the camera shows, and what it holds does not change.
#include "engine/physics/box_collider.h"
#include "engine/ui/ui_system.h"
#include "pins/SwipeControl.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

struct GrabCase {
    const char* pin;
    Vec2 at;
    Vec2 away;  // unit offset across the pin, pointing away from the world origin
};
const GrabCase kGrabs[] = {
    {"PinTop", {-2, 1}, {-1, 0}},
    {"PinBottom", {-1, 1}, {-1, 0}},
    {"PinLeft", {1, 2.5f}, {0, 1}},
    {"PinRight", {1, 0.5f}, {0, 1}},
};

class TouchArea : public ::testing::TestWithParam<const char*> {};

TEST_P(TouchArea, APressNearAThinPinPicksIt) {
    for (const GrabCase& c : kGrabs) {
        SCOPED_TRACE(c.pin);
        Play p({.level = 3});
        p.start(GetParam());
        eng::Camera* cam = eng::Camera::main();
        const float unitsPerRefPx = cam->viewSize().y / eng::UiSystem::kRefHeight;
        // Outside the drawn bar (0.08 either side), inside 32 reference pixels.
        const float off = 0.9f * 32 * unitsPerRefPx;
        ASSERT_GT(off, 0.08f);
        p.tap(c.at + c.away * off);
        EXPECT_TRUE(p.key(c.pin)->canMove);
        // The solid bar that holds things keeps its shape.
        for (auto* b : p.obj(c.pin)->getComponents<eng::BoxCollider>()) {
            if (!b->isTrigger()) {
                EXPECT_FLOAT_EQ(b->size().x, 0.16f);
            }
        }
    }
}

// The area ends at 32 reference pixels: a press a little beyond it leaves the pin where it is,
// while a press on the pin's line in the same play still pulls it.
TEST_P(TouchArea, APressJustBeyondTheAreaMissesButOneOnThePinPicksIt) {
    for (const GrabCase& c : kGrabs) {
        SCOPED_TRACE(c.pin);
        Play p({.level = 3});
        p.start(GetParam());
        const float unitsPerRefPx = eng::Camera::main()->viewSize().y / eng::UiSystem::kRefHeight;
        p.tap(c.at + c.away * (1.25f * 32 * unitsPerRefPx));
        p.frames(5);
        EXPECT_FALSE(p.key(c.pin)->canMove);
        const Vec2 before = pos(p.obj(c.pin));
        EXPECT_EQ(before, c.at) << "a missed press moved the pin";
        p.tap(c.at);
        EXPECT_TRUE(p.key(c.pin)->canMove);
        p.frames(5);
        EXPECT_NE(pos(p.obj(c.pin)), before) << "a picked pin flies off";
    }
}

INSTANTIATE_TEST_SUITE_P(Cameras, TouchArea, ::testing::Values("PinPlay", "PinPlayWide"));

TEST(TouchAreaMiss, APressWellBesideAPinMissesIt) {
    Play p({.level = 3});
    p.start();
    p.tap({-2 - 0.6f, 1});  // 77 reference pixels beside the top pin, ray pointing away from it
    EXPECT_FALSE(p.key("PinTop")->canMove);
}

}  // namespace
