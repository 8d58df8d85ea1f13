/*
 * Checks how cameras map the screen to the world, which camera counts as the main one, how a
 * renderer's bounds follow its transform, and when components hear that their object has left
 * every camera's view. The view tests share one pattern: place an object, run a frame so the
 * engine compares its bounds with the cameras, then read the counters kept by a probe component.
 * Notices depend on what earlier frames saw, so the order of the moves inside a test matters.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/camera_system.h"
#include "engine/render/renderer.h"
#include "support/test_engine.h"

using testing_support::testData;
using testing_support::TestEngine;

namespace {

// Counts leaving notices twice: per probe, and in a total shared by all probes, which can still be
// read once the probe and its object are destroyed.
class LeftViewProbe : public eng::Component {
public:
    int left = 0;
    // The total lives as long as the process and other tests add to it, so a test that reads it
    // must set it to 0 first.
    static int& total() {
        static int n = 0;
        return n;
    }
    void onLeftView() override {
        ++left;
        ++total();
    }
};

// orthoSize is half the height of the view in world units; the width follows from the screen's
// shape.
eng::Camera* makeCamera(eng::Engine& e, const std::string& name, eng::Vec2 at, float orthoSize) {
    eng::GameObject* o = e.createObject(name);
    o->transform().setPosition({at.x, at.y, -10});
    auto* c = o->addComponent<eng::Camera>();
    c->orthographicSize = orthoSize;
    return c;
}

TEST(Camera, ScreenAndWorldPointsRoundTripAndTheEdgesMatchTheView) {
    TestEngine t{testData("engine/render")};
    auto* in = t->module<eng::Input>();
    struct Case {
        float w, h;
        eng::Vec2 at;
        float size;
    };
    // Two portrait screens and a landscape one, with cameras off the origin, so that a swapped
    // axis or a forgotten camera position shows up.
    const Case cases[] = {{720, 1280, {0, 0}, 5}, {1080, 1920, {3.5f, -2}, 6.4f}, {1280, 720, {-10, 40}, 2}};
    for (const Case& c : cases) {
        in->setScreenSize(c.w, c.h);
        auto* cam = makeCamera(*t, "Cam", c.at, c.size);
        const std::string what = std::to_string(int(c.w)) + "x" + std::to_string(int(c.h));
        // Half the height times the aspect ratio: 5 * 720 / 1280 = 2.8125 for the first case.
        const float halfW = c.size * c.w / c.h;
        // The middle of the screen is the camera's position; the top-right corner is half a view away.
        eng::Vec2 mid = cam->screenToWorld({c.w / 2, c.h / 2});
        EXPECT_NEAR(mid.x, c.at.x, 1e-4) << what;
        EXPECT_NEAR(mid.y, c.at.y, 1e-4) << what;
        eng::Vec2 corner = cam->screenToWorld({c.w, c.h});
        EXPECT_NEAR(corner.x, c.at.x + halfW, 1e-4) << what;
        EXPECT_NEAR(corner.y, c.at.y + c.size, 1e-4) << what;
        eng::Bounds v = cam->viewBounds();
        EXPECT_NEAR(v.min.x, c.at.x - halfW, 1e-4) << what;
        EXPECT_NEAR(v.max.y, c.at.y + c.size, 1e-4) << what;
        // On the 720 high screen the point at y 1000 lies outside, so the round trip must hold
        // beyond the edges too.
        for (eng::Vec2 s : {eng::Vec2{0, 0}, eng::Vec2{17.5f, 1000}, eng::Vec2{c.w, 3}}) {
            eng::Vec2 back = cam->worldToScreen(cam->screenToWorld(s));
            // Looser than the world checks because this is in pixels: in the first case 1280
            // pixels span 10 units, 128 to a unit.
            EXPECT_NEAR(back.x, s.x, 1e-2) << what;
            EXPECT_NEAR(back.y, s.y, 1e-2) << what;
        }
        // The camera goes before the next case makes its own; the frame lets the destruction take
        // effect.
        t->destroy(&cam->gameObject());
        t->frame(1.0f / 60);
    }
}

TEST(Camera, MainIsTheFirstActiveTaggedCameraElseTheFirstActive) {
    TestEngine t{testData("engine/render")};
    EXPECT_EQ(eng::Camera::main(), nullptr);
    auto* a = makeCamera(*t, "A", {}, 5);
    auto* b = makeCamera(*t, "B", {}, 5);
    EXPECT_EQ(eng::Camera::main(), a);
    b->gameObject().tag = "MainCamera";
    EXPECT_EQ(eng::Camera::main(), b);
    b->gameObject().setActive(false);
    EXPECT_EQ(eng::Camera::main(), a);
    a->setEnabled(false);
    EXPECT_EQ(eng::Camera::main(), nullptr);
    // Only b can be chosen here, as a is still disabled.
    b->gameObject().setActive(true);
    EXPECT_EQ(eng::Camera::main(*t), b);
}

TEST(Renderer, WorldBoundsFollowPositionRotationAndScale) {
    TestEngine t{testData("engine/render")};
    eng::GameObject* parent = t->createObject("Parent");
    parent->transform().setLocalScale({2, 2, 1});
    parent->transform().setLocalPosition({10, 0, 0});
    eng::GameObject* o = t->createObject("Box", parent);
    auto* r = o->addComponent<eng::Renderer>();
    r->size = {2, 1};
    r->offset = {1, 0};
    // The offset turns with the object: the box's centre (1, 0) becomes (0, 1), then (0, 2)
    // doubled and (10, 2) once moved.
    o->transform().setLocalRotation(90);
    // Local box x 0..2, y -0.5..0.5; turned a quarter: x -0.5..0.5, y 0..2; doubled and moved by 10.
    eng::Bounds b = r->worldBounds();
    EXPECT_NEAR(b.min.x, 9, 1e-4);
    EXPECT_NEAR(b.max.x, 11, 1e-4);
    EXPECT_NEAR(b.min.y, 0, 1e-4);
    EXPECT_NEAR(b.max.y, 4, 1e-4);
}

// One camera and a 1 x 1 pin carrying two probes, so a test can tell whether each component is
// told. The pointers refer to objects held by the engine and must not be used after the pin is
// destroyed.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // View: x -2.8125..2.8125, y -5..5 on the 720 x 1280 screen.
        cam = makeCamera(*t, "Cam", {0, 0}, 5);
        obj = t->createObject("Pin");
        auto* r = obj->addComponent<eng::Renderer>();
        r->size = {1, 1};
        probe = obj->addComponent<LeftViewProbe>();
        other = obj->addComponent<LeftViewProbe>();
    }
    // Runs exactly one frame after the move, so the counters read next already reflect the new
    // position.
    void moveTo(float x, float y) {
        obj->transform().setPosition({x, y, 0});
        t->frame(1.0f / 60);
    }
    TestEngine t{testData("engine/render")};
    eng::Camera* cam = nullptr;
    eng::GameObject* obj = nullptr;
    LeftViewProbe* probe = nullptr;
    LeftViewProbe* other = nullptr;
};

TEST_F(ViewTest, LeavingEveryViewIsToldOnceAndAgainOnlyAfterComingBack) {
    moveTo(0, 0);
    EXPECT_EQ(probe->left, 0);
    moveTo(3.2f, 0);  // its left edge (2.7) still inside the view
    EXPECT_EQ(probe->left, 0);
    moveTo(3.4f, 0);  // wholly outside
    EXPECT_EQ(probe->left, 1);
    EXPECT_EQ(other->left, 1);  // every component of the object is told
    // Already outside, so neither move is a new leaving; the jump across the view between two
    // frames does not count as being seen.
    moveTo(0, 20);
    moveTo(0, -20);
    EXPECT_EQ(probe->left, 1);
    moveTo(0, 4);
    // At y 4 the pin spans 3.5..4.5 and is seen again; at y 6 its lower edge, 5.5, is past the
    // view's top at 5.
    moveTo(0, 6);
    EXPECT_EQ(probe->left, 2);
}

TEST_F(ViewTest, AnotherCameraStillSeeingItKeepsItInView) {
    moveTo(0, 0);
    makeCamera(*t, "Far", {50, 0}, 5);
    // The far camera sees x 47.1875..52.8125, so the pin leaves one view and is in the other
    // within the same frame.
    moveTo(50, 0);
    EXPECT_EQ(probe->left, 0);
    moveTo(100, 0);
    EXPECT_EQ(probe->left, 1);
}

TEST_F(ViewTest, NeverSeenHiddenOrInactiveObjectsAreNotTold) {
    moveTo(30, 0);  // starts outside: never seen
    moveTo(40, 0);
    EXPECT_EQ(probe->left, 0);

    moveTo(0, 0);
    obj->setActive(false);
    moveTo(30, 0);
    obj->setActive(true);  // comes back outside: it starts afresh, unseen
    t->frame(1.0f / 60);
    EXPECT_EQ(probe->left, 0);

    // Seen again first, so that only being hidden can explain the missing notice.
    moveTo(0, 0);
    obj->getComponent<eng::Renderer>()->visible = false;
    moveTo(30, 0);
    EXPECT_EQ(probe->left, 0);
}

TEST_F(ViewTest, AHandlerMayDestroyTheObject) {
    struct Destroyer : eng::Component {
        void onLeftView() override { engine().destroy(&gameObject()); }
    };
    obj->addComponent<Destroyer>();
    moveTo(0, 0);
    LeftViewProbe::total() = 0;
    moveTo(30, 0);  // the object is gone at the end of this frame
    // Both probes were told although a handler on the same object destroyed it. The shared total
    // is read because the probes are gone.
    EXPECT_EQ(LeftViewProbe::total(), 2);
    EXPECT_EQ(t->find("Pin"), nullptr);
    t->frame(1.0f / 60);
}

// The view test keeps a list of the renderers that are enabled on active objects, and looks
// only at objects that hear leaving the view: a particle's renderer is never bounded.
TEST(ViewTestList, RenderersAreListedWhileEnabledAndOnlyListenersAreTested) {
    TestEngine t{testData("engine/render")};
    makeCamera(*t, "Cam", {0, 0}, 5);
    auto* cs = t->module<eng::CameraSystem>();
    ASSERT_NE(cs, nullptr);
    // Counts are taken relative to this, so renderers already listed do not matter.
    const size_t base = cs->enabledRendererCount();
    eng::GameObject* dot = t->createObject("Dot");
    auto* quiet = dot->addComponent<eng::Renderer>();
    eng::GameObject* pin = t->createObject("Pin");
    auto* heard = pin->addComponent<eng::Renderer>();
    auto* second = pin->addComponent<eng::Renderer>();
    pin->addComponent<LeftViewProbe>();
    EXPECT_EQ(cs->enabledRendererCount(), base + 3);
    t->frame(1.0f / 60);
    EXPECT_TRUE(heard->seen());
    EXPECT_TRUE(second->seen());
    EXPECT_FALSE(quiet->seen()) << "nothing on the dot hears leaving the view";

    struct Step {
        const char* what;
        std::function<void()> apply;
        int count;  // listed renderers afterwards, above base
    };
    // The steps build on each other, so their order matters: from 3 listed, the count goes 2, 1,
    // 2, 3, 3, 1. The last step takes both of the pin's renderers at once and leaves the dot's.
    const Step steps[] = {
        {"renderer switched off", [&] { second->setEnabled(false); }, 2},
        {"object deactivated", [&] { dot->setActive(false); }, 1},
        {"object back", [&] { dot->setActive(true); }, 2},
        {"renderer back", [&] { second->setEnabled(true); }, 3},
        {"listener added later", [&] { dot->addComponent<LeftViewProbe>(); }, 3},
        {"renderer destroyed with its object", [&] { t->destroy(pin); }, 1},
    };
    for (const Step& s : steps) {
        s.apply();
        t->frame(1.0f / 60);
        EXPECT_EQ(cs->enabledRendererCount(), base + static_cast<size_t>(s.count)) << s.what;
    }
    EXPECT_TRUE(quiet->seen()) << "the dot takes part once a component on it hears leaving";
    dot->transform().setPosition({30, 0, 0});
    t->frame(1.0f / 60);
    EXPECT_EQ(dot->getComponent<LeftViewProbe>()->left, 1);
}

}  // namespace
