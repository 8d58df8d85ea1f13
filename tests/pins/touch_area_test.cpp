// Pins are easy to grab: a press within 32 reference pixels of a pin's middle line picks it,
// however thin it is drawn and whatever the camera shows, and what it holds does not change.
#include <cmath>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/ui/ui_system.h"
#include "pins/PinShape.h"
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

// Touch areas widened to a finger overlap where two pins are drawn 0.3 apart; a press must
// still go to the pin drawn under it, or the nearest drawn one, never to its neighbour.
struct OverlapCase {
    const char* pin;
    const char* neighbour;
    const char* where;  // "centre", "edge" (on the bar, at the side facing the neighbour), "ring",
                        // "between" (off both bars, nearer this one)
};
const OverlapCase kOverlaps[] = {
    {"Shelf", "Pusher", "centre"}, {"Pusher", "Shelf", "centre"},  {"Shelf", "Pusher", "edge"},
    {"Pusher", "Shelf", "edge"},   {"Near", "Far", "centre"},      {"Far", "Near", "centre"},
    {"Near", "Far", "edge"},       {"Far", "Near", "edge"},        {"Shelf", "Pusher", "ring"},
    {"Far", "Near", "ring"},       {"Pusher", "Shelf", "between"}, {"Near", "Far", "between"},
};

TEST(TouchAreaOverlap, APressGoesToThePinDrawnNearest) {
    for (const OverlapCase& c : kOverlaps) {
        SCOPED_TRACE(std::string(c.pin) + " at its " + c.where);
        Play p({.level = 8});
        // The game's own camera shows about as much: touch areas a finger wide, 0.8 units or more.
        p.start("PinPlayWide");
        p.frames(2);  // the widened touch areas reach physics with its next step
        auto mine = PinShape::of(*p.obj(c.pin));
        auto other = PinShape::of(*p.obj(c.neighbour));
        ASSERT_TRUE(mine && other);
        // The neighbour's bar, seen from this one: across the bar toward it.
        const Vec2 across{-mine->axis.y, mine->axis.x};
        const float side = dot(other->centre - mine->centre, across) > 0 ? 1.0f : -1.0f;
        const float gap = std::fabs(dot(other->centre - mine->centre, across));
        ASSERT_NEAR(gap, 0.3f, 1e-3f);
        Vec2 at = mine->centre;
        if (std::string(c.where) == "edge") at = mine->centre + across * (side * mine->halfThickness * 0.9f);
        if (std::string(c.where) == "ring") at = mine->ringCentre;
        if (std::string(c.where) == "between") at = mine->centre + across * (side * gap * 0.4f);
        if (std::string(c.where) == "ring") {
            // The grip is drawn beyond the end of the touch area, and a finger goes for it.
            ASSERT_FALSE(p.key(c.pin)->touchCollider()->overlapPoint(at));
        } else {
            // The point lies in both touch areas, so the cast alone could pick either.
            ASSERT_TRUE(p.key(c.pin)->touchCollider()->overlapPoint(at));
            ASSERT_TRUE(p.key(c.neighbour)->touchCollider()->overlapPoint(at));
        }
        p.tap(at);
        EXPECT_TRUE(p.key(c.pin)->canMove);
        EXPECT_FALSE(p.key(c.neighbour)->canMove);
    }
}

}  // namespace
