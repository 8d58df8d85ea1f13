// Released pins: the fly-out, leaving the screen, the release order and sliding pins.
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/render/shape_renderer.h"
#include "pins/KeyMoveTarget.h"
#include "pins/SlideRail.h"
#include "pins/Test.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;

struct FlyCase {
    const char* pin;
    Vec2 at;
    Vec2 dir;  // unit direction of the flight
};

TEST(PinFlight, EachPinFliesAlongItsOwnDownwardAxisAtTenUnitsPerSecond) {
    const FlyCase cases[] = {
        {"PinTop", {-2, 1}, {0, 1}},
        {"PinBottom", {-1, 1}, {0, -1}},
        {"PinLeft", {1, 2.5f}, {-1, 0}},
        {"PinRight", {1, 0.5f}, {1, 0}},
    };
    for (const FlyCase& c : cases) {
        SCOPED_TRACE(c.pin);
        Play p({.level = 3});
        p.start();
        p.tap(c.at);
        const Vec2 a = pos(p.obj(c.pin));
        p.frames(6);
        const Vec2 d = pos(p.obj(c.pin)) - a;
        const float step = 10.0f * 6 * p.dt();
        EXPECT_NEAR(d.x, c.dir.x * step, 1e-3f);
        EXPECT_NEAR(d.y, c.dir.y * step, 1e-3f);
    }
}

TEST(PinFlight, RotationTurnsTheFlightAndScalePlaysNoPart) {
    Play p({.level = 6});
    p.start();
    p.tap({0, 0});
    const Vec2 a = pos(p.obj("Tilted"));
    p.frames(3);
    const Vec2 d = pos(p.obj("Tilted")) - a;
    const Vec2 want = eng::rotate({0, -1}, 30) * (10.0f * 3 * p.dt());
    EXPECT_NEAR(d.x, want.x, 1e-3f);
    EXPECT_NEAR(d.y, want.y, 1e-3f);
}

TEST(PinFlight, APinLeavingTheScreenIsSwitchedOffForGood) {
    Play p({.level = 3});
    p.start();
    p.tap({-2, 1});
    KeyControl* k = p.key("PinTop");
    eng::GameObject* pin = p.obj("PinTop");
    ASSERT_TRUE(p.runUntil([&] { return !pin->activeSelf(); }, 2.0f));
    EXPECT_FALSE(k->canMove);
    // Wholly out of the view (5 units up) before it went.
    EXPECT_GT(pos(pin).y - 1.5f, 5.0f - 0.2f);
    p.seconds(1);
    EXPECT_FALSE(pin->activeSelf());
}

class ReleaseOrder : public ::testing::Test {
protected:
    void SetUp() override {
        p = std::make_unique<Play>(Options{.level = 4});
        p->start();
    }
    // Pulls a pin and runs until it has gone.
    void pull(const char* name, Vec2 at) {
        p->tap(at);
        eng::GameObject* o = p->obj(name);
        ASSERT_TRUE(p->runUntil([&] { return !o->activeSelf(); }, 2.0f)) << name << " never left";
    }
    bool running() { return p->hero()->isRun; }
    std::unique_ptr<Play> p;
};

TEST_F(ReleaseOrder, TheHeroGoesWhenTheLastBlockingPinIsGone) {
    pull("A", {0, 3});
    EXPECT_FALSE(running());
    pull("D", {2, -1});  // not a blocking pin
    EXPECT_FALSE(running());
    pull("B", {0, 1.5f});
    EXPECT_TRUE(running());
}

TEST_F(ReleaseOrder, TheAlternativeSetStartsHimWhileBlockingPinsRemain) {
    pull("C", {-2, -1});
    EXPECT_TRUE(running());
    EXPECT_TRUE(p->obj("A")->activeSelf());
    EXPECT_TRUE(p->obj("B")->activeSelf());
}

TEST_F(ReleaseOrder, APinCarriedOffScreenCountsAsGoneThoughItWasNotReleased) {
    pull("A", {0, 3});
    eng::GameObject* b = p->obj("B");
    b->transform().setPosition({30, 1.5f, 0});
    p->frames(1);
    EXPECT_FALSE(b->activeSelf());
    EXPECT_TRUE(running());
}

TEST_F(ReleaseOrder, WithoutAHeroThePinsChangeNothing) {
    HeroController* h = p->hero();
    GameController::Instance->objPlayer = nullptr;
    pull("C", {-2, -1});
    EXPECT_FALSE(h->isRun);
}

// An empty alternative set is no alternative: it must not count as "all of it gone".
TEST(ReleaseOrderNoAlternative, APinThatBlocksNothingLeavesTheHeroWaiting) {
    Play p({.level = 12});
    p.start();
    p.tap({2, -1});
    ASSERT_TRUE(p.runUntil([&] { return !p.obj("D")->activeSelf(); }, 2.0f));
    EXPECT_FALSE(p.hero()->isRun);
    p.tap({0, 3});
    ASSERT_TRUE(p.runUntil([&] { return !p.obj("A")->activeSelf(); }, 2.0f));
    EXPECT_TRUE(p.hero()->isRun);
}

TEST(ReleaseOrderEmptyList, AnyPinLeavingStartsTheHero) {
    Play p({.level = 3});  // its map has no blocking pins
    p.start();
    EXPECT_FALSE(p.hero()->isRun);
    p.tap({1, 0.5f});
    ASSERT_TRUE(p.runUntil([&] { return !p.obj("PinRight")->activeSelf(); }, 2.0f));
    EXPECT_TRUE(p.hero()->isRun);
}

class Sliding : public ::testing::TestWithParam<float> {};

TEST_P(Sliding, ASlidingPinStepsAFixedDistancePerFrame) {
    const float fps = GetParam();
    Play p({.level = 5, .fps = fps});
    p.start();
    eng::GameObject* pin = p.obj("Slide")->find("Pin");
    KeyControl* k = pin->getComponent<KeyControl>();
    p.tap(pos(pin));
    ASSERT_TRUE(k->canMove);
    const float x0 = pos(pin).x;
    p.seconds(1.0f);  // fps frames
    EXPECT_NEAR(pos(pin).x - x0, 0.03f * fps, 1e-3f);
    // On to the second stop, where it rests with its tag turned around.
    ASSERT_TRUE(p.runUntil([&] { return !k->canMove; }, 4.0f));
    EXPECT_NEAR(pos(pin).x, 1.2f, 1e-5f);
    EXPECT_NEAR(pos(pin).y, 2.5f, 1e-5f);
    EXPECT_EQ(pin->tag, "KeyLeft");
    EXPECT_TRUE(pin->activeSelf());
    // A swipe to the right is now the wrong way; to the left brings it back.
    p.swipe(pos(pin), pos(pin) + Vec2{1, 0});
    EXPECT_FALSE(k->canMove);
    p.swipe(pos(pin), pos(pin) + Vec2{-1, 0});
    EXPECT_TRUE(k->canMove);
    ASSERT_TRUE(p.runUntil([&] { return !k->canMove; }, 4.0f));
    EXPECT_NEAR(pos(pin).x, -1.2f, 1e-5f);
    EXPECT_EQ(pin->tag, "KeyRight");
}

INSTANTIATE_TEST_SUITE_P(Rates, Sliding, ::testing::Values(30.0f, 60.0f));

TEST(SlidingDeep, AStopAtAnotherDepthIsReachedButNeverCountsAsArrived) {
    Play p({.level = 5});
    p.start();
    eng::GameObject* pin = p.obj("DeepPin");
    KeyControl* k = pin->getComponent<KeyControl>();
    p.tap(pos(pin));
    p.seconds(3.0f);
    EXPECT_NEAR(pos(pin).x, 1.2f, 1e-5f);
    EXPECT_NEAR(pos(pin).y, -1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pin->transform().position().z, 0.0f);
    EXPECT_TRUE(k->canMove);
    EXPECT_EQ(pin->tag, "KeyRight");
}

TEST(TestComponent, MarksItsObjectAsARightPinWhenItStarts) {
    Play p({.level = 3});
    p.start();
    eng::GameObject* o = p.e().createObject("Marked");
    o->addComponent<::Test>();  // the game's Test, not the test framework's
    EXPECT_EQ(o->tag, "Untagged");
    p.frames(1);
    EXPECT_EQ(o->tag, "KeyRight");
}

// ---- the rails of sliding pins

// Starts the play scene; with `ahead` its map is built and prepared on another thread first, as
// the loading panel has it built. `beforeStart` runs once the map is in, before its start hooks.
void startSlides(Play& p, bool ahead, const std::function<void(Play&)>& beforeStart = {}) {
    ASSERT_TRUE(p.e().loadSceneNow("PinPlay"));
    if (ahead) {
        const std::string map = GameController::mapPath();
        std::shared_ptr<const eng::Asset> from;
        eng::Resources& resources = p.e().resources();
        auto job = std::async(std::launch::async, [&] {
            resources.readAhead({map});
            eng::BuiltTrees b = resources.buildAhead(map, from);
            b.prepare();
            return b;
        });
        // The main thread goes on meanwhile, as the loading panel's frames do, adding components.
        while (job.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            eng::GameObject busy("Busy");
            busy.addComponent<eng::ShapeRenderer>();
        }
        eng::BuiltTrees built = job.get();
        ASSERT_TRUE(built.ok()) << (built.errors.empty() ? "" : built.errors.front());
        resources.keepBuilt(map, std::move(from), std::move(built));
    }
    ASSERT_TRUE(p.runUntil([] { return GameController::Instance && GameController::Instance->objPlayer; }, 1.0f));
    if (beforeStart) beforeStart(p);
    p.frames(1);
}

// What a slide's rail and grip show, exactly.
struct RailLook {
    eng::Vec3 railAt, railScale, gripAt, gripLocal;
    float railTurn = 0, gripTurn = 0;
    Vec2 railSize, gripSize;
    int railOrder = 0, gripOrder = 0;
    std::string railStyle, gripStyle, railParent;
    bool laidOutAhead = false;
};

RailLook railOf(Play& p, const std::string& pinName) {
    RailLook l;
    eng::GameObject* pin = p.obj(pinName);
    eng::GameObject* rail = p.obj(pinName + "Rail");
    eng::GameObject* grip = pin ? pin->find("SlideGrip") : nullptr;
    EXPECT_TRUE(pin && rail && grip) << pinName << (pin ? "" : " no pin") << (rail ? "" : " no rail")
                                     << (grip ? "" : " no grip");
    if (!pin || !rail || !grip) return l;
    const auto* rs = rail->getComponent<eng::ShapeRenderer>();
    const auto* gs = grip->getComponent<eng::ShapeRenderer>();
    l = {rail->transform().position(),
         rail->transform().lossyScale(),
         grip->transform().position(),
         grip->transform().localPosition(),
         rail->transform().rotation(),
         grip->transform().rotation(),
         rs->size,
         gs->size,
         rs->sortingOrder,
         gs->sortingOrder,
         rs->style,
         gs->style,
         rail->parent() ? rail->parent()->name : "",
         pin->getComponent<SlideRail>()->usedLaidOut()};
    return l;
}

void expectSame(const RailLook& a, const RailLook& b) {
    EXPECT_EQ(a.railAt, b.railAt);
    EXPECT_EQ(a.railScale, b.railScale);
    EXPECT_EQ(a.gripAt, b.gripAt);
    EXPECT_EQ(a.gripLocal, b.gripLocal);
    EXPECT_EQ(a.railTurn, b.railTurn);
    EXPECT_EQ(a.gripTurn, b.gripTurn);
    EXPECT_EQ(a.railSize, b.railSize);
    EXPECT_EQ(a.gripSize, b.gripSize);
    EXPECT_EQ(a.railOrder, b.railOrder);
    EXPECT_EQ(a.gripOrder, b.gripOrder);
    EXPECT_EQ(a.railStyle, b.railStyle);
    EXPECT_EQ(a.gripStyle, b.gripStyle);
    EXPECT_EQ(a.railParent, b.railParent);
}

// The rails of level 5's two slides, its map built ahead or not; `beforeStart` as above. One
// play at a time: the game's instances are one per process.
std::vector<RailLook> railsOfLevel5(bool ahead, const std::function<void(Play&)>& beforeStart = {}) {
    Play p({.level = 5});
    startSlides(p, ahead, beforeStart);
    return {railOf(p, "Pin"), railOf(p, "DeepPin")};
}

// A map built ahead has its rails laid out off the main thread; the start attaches them, and they
// are the rails a start on the spot lays, to the last bit. A stop moved after the map came in and
// before it started makes the start lay its own, from where the stop is then.
TEST(SlideRails, LaidOutAheadTheyAreTheRailsLaidAtTheStartUnlessAStopMoved) {
    const Vec2 moved{0.5f, 0.25f};
    const std::function<void(Play&)> moveStop = [&](Play& p) {
        eng::GameObject* stop = p.obj("Slide")->find("Stop2");
        ASSERT_NE(stop, nullptr);
        stop->transform().setPosition(stop->transform().position() + eng::Vec3{moved, 0});
    };
    const std::vector<RailLook> still = railsOfLevel5(true);
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "a stop moved" : "nothing moved");
        const std::vector<RailLook> spot = railsOfLevel5(false, move ? moveStop : nullptr);
        const std::vector<RailLook> ahead = railsOfLevel5(true, move ? moveStop : nullptr);
        ASSERT_EQ(spot.size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i == 0 ? "the slide whose stop moves" : "the other slide");
            EXPECT_FALSE(spot[i].laidOutAhead);
            EXPECT_EQ(ahead[i].laidOutAhead, !move || i == 1);
            expectSame(spot[i], ahead[i]);
        }
        if (move) {
            // The slide's stops are 2.4 apart along x.
            EXPECT_NEAR(ahead[0].railSize.x - still[0].railSize.x, std::hypot(2.4f + moved.x, moved.y) - 2.4f, 1e-4f)
                << "the rail reaches the moved stop";
            EXPECT_NEAR(ahead[0].railTurn, std::atan2(moved.y, 2.4f + moved.x) * 180 / eng::kPi, 1e-3f);
        }
    }
}

}  // namespace
