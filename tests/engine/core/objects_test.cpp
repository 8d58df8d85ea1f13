/*
 * Exercises game objects and scenes through a test engine: the order of life-cycle hooks,
 * activation, routines and delayed calls, transforms, lookups by type, and loading at once or in
 * the background. HookProbe components write lines such as "A:create" to a shared Journal, and the
 * tests compare positions, counts or whole lists of those lines. Time moves only when a test runs
 * frames, so a typical test loads a scene, steps it and then reads the Journal. The background
 * tests at the end also wait in real time for the loader's threads.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "probe.h"
#include "support/test_engine.h"

using testing_support::testData;
using testing_support::TestEngine;

namespace {

class ObjectsTest : public ::testing::Test {
protected:
    // The probe type must be registered before content that names it is loaded. The Journal is
    // static and outlives a test, so lines left by the one before are cleared here.
    void SetUp() override {
        HookProbe::registerType();
        Journal::lines().clear();
    }
    TestEngine t{testData("engine/core/data")};
};

TEST_F(ObjectsTest, SceneLoadRunsCreationAndActivationOfEveryObjectBeforeAnyStart) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    // Inactive B1 is not created yet.
    EXPECT_EQ(Journal::indexOf("B1:create"), -1);
    t->frame(1.0f / 60);
    int lastEnable = std::max({Journal::indexOf("A:enable"), Journal::indexOf("A1:enable"),
                               Journal::indexOf("B:enable"), Journal::indexOf("Keeper:enable")});
    // indexOf() gives -1 for a missing line, so a probe that did not start pulls firstStart down
    // to -1 and the comparison below fails instead of passing by accident.
    int firstStart = Journal::indexOf("A:start");
    for (auto n : {"A1", "B", "Keeper"}) firstStart = std::min(firstStart, Journal::indexOf(std::string(n) + ":start"));
    ASSERT_GE(lastEnable, 0);
    EXPECT_LT(lastEnable, firstStart);
    EXPECT_LT(Journal::indexOf("A:create"), Journal::indexOf("A:enable"));
    EXPECT_LT(Journal::indexOf("A:start"), Journal::indexOf("A:update"));
    // References resolve to objects that exist but are inactive.
    auto* a = t->find("A")->getComponent<HookProbe>();
    ASSERT_NE(a->buddy, nullptr);
    EXPECT_EQ(a->buddy->name, "B1");
}

TEST_F(ObjectsTest, InstantiationCreatesAtOnceAndStartsBeforeTheFirstTick) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    t->frame(1.0f / 60);
    // Cleared so that the exact list below holds nothing but what instantiate() itself causes.
    Journal::lines().clear();
    eng::GameObject* parent = t->find("B");
    eng::GameObject* p = t->resources().instantiate("Prefab/Probe", parent);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->parent(), parent);
    // Hooks run object by object, parent first: P is created and enabled before P1 is created.
    // They run inside instantiate(), as no frame has passed yet.
    EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"P:create", "P:enable", "P1:create", "P1:enable"}));
    // A reference inside a template resolves to the child of this new instance.
    EXPECT_EQ(p->getComponent<HookProbe>()->buddy, p->child(0));
    t->frame(1.0f / 60);
    EXPECT_LT(Journal::indexOf("P:start"), Journal::indexOf("P:update"));
    EXPECT_EQ(Journal::count("P:start"), 1);
    t->frame(1.0f / 60);
    EXPECT_EQ(Journal::count("P:start"), 1);
    EXPECT_EQ(Journal::count("P:update"), 2);
}

TEST_F(ObjectsTest, DeactivationCascadesAndStopsTicksAndRoutines) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    t->frame(1.0f / 60);
    eng::GameObject* a = t->find("A");
    auto* probe = a->child(0)->getComponent<HookProbe>();
    int ticks = 0;
    // The counter is passed as a parameter, not captured. A coroutine keeps its parameters, here a
    // reference to ticks, but captures live in the lambda object, which is gone at the end of this
    // statement while the routine goes on.
    probe->startRoutine([](int& n) -> eng::Routine {
        for (;;) {
            ++n;
            co_await eng::nextFrame();
        }
    }(ticks));
    // startRoutine() runs the body at once up to its first wait, so the count is 1 before any
    // frame.
    EXPECT_EQ(ticks, 1);
    t->frame(1.0f / 60);
    EXPECT_EQ(ticks, 2);
    Journal::lines().clear();
    a->setActive(false);
    EXPECT_EQ(Journal::lines(), (std::vector<std::string>{"A:disable", "A1:disable"}));
    EXPECT_FALSE(a->child(0)->activeInHierarchy());
    // The child's own flag is left alone; it is inactive through its parent alone. That is why
    // turning the parent on again brings it back.
    EXPECT_TRUE(a->child(0)->activeSelf());
    t->runFrames(3);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(Journal::count("A1:update"), 0);
    a->setActive(true);
    EXPECT_EQ(Journal::count("A1:enable"), 1);
    EXPECT_EQ(Journal::count("A1:create"), 0);  // creation runs once
    t->frame(1.0f / 60);
    EXPECT_EQ(ticks, 2);  // the stopped routine does not come back
    EXPECT_EQ(Journal::count("A1:update"), 1);
}

// A component without an update hook of its own.
class Quiet : public eng::Component {};

TEST_F(ObjectsTest, OnlyComponentsThatUpdateStayInTheUpdatePass) {
    eng::GameObject* first = t->createObject("P1");
    first->addComponent<Quiet>();
    first->addComponent<HookProbe>();
    eng::GameObject* quiet = t->createObject("Q");
    auto* q = quiet->addComponent<Quiet>();
    eng::GameObject* second = t->createObject("P2");
    auto* p2 = second->addComponent<HookProbe>();
    // Taken before the first frame, while the two Quiet components are still counted. The pass
    // finds out that they have no update of their own, hence the drop by 2.
    const int before = t->updatingCount();
    t->frame(1.0f / 60);
    EXPECT_EQ(t->updatingCount(), before - 2);  // the two quiet ones left after their first pass
    // Returns the update lines in order and empties the Journal, so each call covers the frames
    // since the last one.
    auto updates = [] {
        std::vector<std::string> u;
        for (auto& l : Journal::lines())
            if (l.ends_with(":update")) u.push_back(l);
        Journal::lines().clear();
        return u;
    };
    EXPECT_EQ(updates(), (std::vector<std::string>{"P1:update", "P2:update"}));
    // Enabled again, a quiet one stays out; an updating one comes back, last.
    q->setEnabled(false);
    q->setEnabled(true);
    EXPECT_EQ(t->updatingCount(), before - 2);
    p2->setEnabled(false);
    t->frame(1.0f / 60);
    EXPECT_EQ(updates(), (std::vector<std::string>{"P1:update"}));
    p2->setEnabled(true);
    t->frame(1.0f / 60);
    EXPECT_EQ(t->updatingCount(), before - 2);
    EXPECT_EQ(updates(), (std::vector<std::string>{"P1:update", "P2:update"}));
}

TEST_F(ObjectsTest, FirstActivationOfAnInactiveObjectRunsItsCreation) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    // B1 is inactive in the scene file, so its creation was held back at load and has to come now,
    // ahead of its enable hook.
    eng::GameObject* b1 = t->find("B")->child(0);
    b1->setActive(true);
    EXPECT_LT(Journal::indexOf("B1:create"), Journal::indexOf("B1:enable"));
}

TEST_F(ObjectsTest, DelayedCallsByNameFireOnTimeAndDieWithTheObject) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    auto* a = t->find("A")->getComponent<HookProbe>();
    auto* b = t->find("B")->getComponent<HookProbe>();
    a->invoke("Ping", 0.5f);
    b->invoke("Ping", 0.5f);
    // Destroyed after its call was queued, so the pending call has to go with it. b must not be
    // used from here on.
    t.engine->destroy(&b->gameObject());
    // Stops short of the 0.5 s delay; the next run ends at 0.55 s, past it.
    t->runSeconds(0.45f);
    EXPECT_EQ(a->pings, 0);
    EXPECT_EQ(t->find("B"), nullptr);
    t->runSeconds(0.1f);
    EXPECT_EQ(a->pings, 1);
    // An inactive object still receives its delayed call; an unknown name is logged, not fatal.
    eng::LogCapture log;
    a->invoke("Ping", 0.1f);
    a->invoke("NoSuchOp", 0.1f);
    // Deactivation stops routines but not delayed calls, so the ping set for 0.1 s still arrives.
    a->gameObject().setActive(false);
    t->runSeconds(0.2f);
    EXPECT_EQ(a->pings, 2);
    EXPECT_TRUE(log.contains("NoSuchOp"));
}

TEST_F(ObjectsTest, RoutinesWaitGameSecondsAcrossFrames) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    auto* a = t->find("A")->getComponent<HookProbe>();
    std::vector<double> at;
    a->startRoutine([](std::vector<double>& out, eng::Engine& e) -> eng::Routine {
        for (int i = 0; i < 3; ++i) {
            co_await eng::waitSeconds(0.1f);
            out.push_back(e.time().time);
        }
    }(at, *t.engine));
    t->runSeconds(1.0f);
    ASSERT_EQ(at.size(), 3u);
    // A wait ends on a frame, so it may be up to one frame late, but the lateness must not add up:
    // three waits each a full frame late would put the last at 0.35 s and fail.
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(at[i], 0.1 * (i + 1), 1.0 / 60 + 1e-6);
    EXPECT_EQ(t->pendingRoutineCount(), 0);
}

TEST_F(ObjectsTest, HandOverKeepsSurvivorsAndDestroysTheRest) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    t->frame(1.0f / 60);
    auto op = t->loadSceneAsync("Second");
    // Holds the load at 0.9: the new scene is ready, but the old one stays active until the flag
    // is set.
    op->allowActivation = false;
    for (int i = 0; i < 2000 && op->progress() < 0.9f; ++i) {
        t->frame(1.0f / 60);
        // The loader works in real time while frames here are instant, so the short sleep gives it
        // a chance to finish. The loop count bounds the wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_EQ(t->activeSceneName(), "Hooks");
    EXPECT_NE(t->find("A"), nullptr);
    Journal::lines().clear();
    op->allowActivation = true;
    t->frame(1.0f / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(t->activeSceneName(), "Second");
    EXPECT_EQ(t->find("A"), nullptr);
    EXPECT_NE(t->find("Keeper"), nullptr);
    EXPECT_NE(t->find("C"), nullptr);
    EXPECT_EQ(Journal::count("A:destroy"), 1);
    EXPECT_EQ(Journal::count("Keeper:destroy"), 0);
    // The old scene is torn down before the new one is created, so hooks of the two do not mix.
    EXPECT_LT(Journal::indexOf("A:destroy"), Journal::indexOf("C:create"));
}

// The physics steps a scene sees from its first frame on, whether it was built at once or handed
// over at the end of a frame, after any number of frames of the scene before it.
TEST_F(ObjectsTest, AScenePlaysTheSameStepsHoweverLongTheSceneBeforeItPlayed) {
    auto stepsAfterBuild = [](TestEngine& e) {
        std::vector<int> steps;
        for (int i = 0; i < 12; ++i) {
            e->frame(1.0f / 60);
            steps.push_back(e->time().fixedStepsThisFrame);
        }
        return steps;
    };
    // The reference is an engine that plays Second as its first scene, with no step time left over
    // from another.
    TestEngine first{testData("engine/core/data")};
    ASSERT_TRUE(first->loadSceneNow("Second"));
    const std::vector<int> expected = stepsAfterBuild(first);
    for (bool byHandOver : {false, true})
        for (int before = 0; before <= 6; ++before) {
            TestEngine e{testData("engine/core/data")};
            ASSERT_TRUE(e->loadSceneNow("Hooks"));
            for (int i = 0; i < before; ++i) e->frame(1.0f / 60);
            if (byHandOver) {
                auto op = e->loadSceneAsync("Second");
                e->frame(1.0f / 60);
                // One frame must be enough, even if the background read is still going when it
                // begins.
                ASSERT_TRUE(op->isDone());
            } else {
                ASSERT_TRUE(e->loadSceneNow("Second"));
            }
            EXPECT_EQ(stepsAfterBuild(e), expected) << before << " frames before, by hand-over " << byHandOver;
        }
}

TEST_F(ObjectsTest, WorldTransformsComposeParents) {
    auto* parent = t->createObject("parent");
    auto* child = t->createObject("child", parent);
    parent->transform().setLocalPosition({10, 0, 1});
    parent->transform().setLocalRotation(90);
    parent->transform().setLocalScale({2, 2, 1});
    child->transform().setLocalPosition({1, 0, 0.5f});
    // Scale, then rotate, then move: (1, 0, 0.5) is scaled to (2, 0, 0.5), turned by 90 degrees to
    // (0, 2, 0.5), and moved by (10, 0, 1) to (10, 2, 1.5).
    eng::Vec3 w = child->transform().position();
    EXPECT_NEAR(w.x, 10, 1e-5);
    EXPECT_NEAR(w.y, 2, 1e-5);
    EXPECT_NEAR(w.z, 1.5, 1e-5);
    EXPECT_NEAR(child->transform().rotation(), 90, 1e-5);
    child->transform().setPosition({0, 0, 0});
    EXPECT_NEAR(child->transform().position().x, 0, 1e-5);
    EXPECT_NEAR(child->transform().position().y, 0, 1e-5);
    // Re-parenting keeps the world pose.
    child->setParent(nullptr);
    // Without a parent the local position is the world position, so it reads 0. The scale of 2
    // that came from the parent has to move into the child's own.
    EXPECT_NEAR(child->transform().localPosition().x, 0, 1e-5);
    EXPECT_NEAR(child->transform().lossyScale().x, 2, 1e-5);
}

// Lookups by type remember, per concrete type, whether it is one and where that part sits; a
// type seen as something else, a part that is not the object's first base, more types than are
// remembered and another thread must all still get the cast's own answer.
struct Tagged {
    virtual ~Tagged() = default;
    int tag = 7;
};
class Plain : public eng::Component {};
// Tagged is the second base, so a pointer to it differs from the object's address and a lookup
// must add the right offset.
class PlainAndTagged : public eng::Component, public Tagged {};
class MorePlain : public Plain {};
// Each N makes a distinct component type, a cheap way to crowd whatever lookups remember.
template <int N>
class Filler : public eng::Component {};
struct ProbeModule : eng::EngineModule {};

template <int... N>
void addFillers(eng::GameObject& o, std::integer_sequence<int, N...>) {
    (o.addComponent<Filler<N>>(), ...);
}

TEST_F(ObjectsTest, LookupsByTypeFindTheRightPartOfEveryComponent) {
    auto* o = t->createObject("o");
    addFillers(*o, std::make_integer_sequence<int, 12>{});
    auto* plain = o->addComponent<Plain>();
    auto* both = o->addComponent<PlainAndTagged>();
    auto check = [&] {
        // static_cast supplies the right address of the Tagged part, and reading the tag then
        // shows that the pointer really leads there.
        EXPECT_EQ(o->getComponent<Tagged>(), static_cast<Tagged*>(both));
        EXPECT_EQ(o->getComponent<Tagged>()->tag, 7);
        EXPECT_EQ(o->getComponent<Plain>(), plain);
        EXPECT_EQ(o->getComponent<MorePlain>(), nullptr);
        EXPECT_EQ(o->getComponents<eng::Component>().size(), 14u);
        EXPECT_EQ(o->getComponents<Plain>().size(), 1u);
    };
    ASSERT_NE(static_cast<void*>(static_cast<Tagged*>(both)), static_cast<void*>(both));  // a real offset
    // Repeated because a first lookup may have to work the answer out, while later ones can use
    // what was remembered.
    for (int i = 0; i < 3; ++i) check();
    std::thread([&] { check(); }).join();
    // A type first met after the lookups above: it must be found as a Plain as well as under its
    // own type, and results come in the order of adding.
    auto* more = o->addComponent<MorePlain>();
    EXPECT_EQ(o->getComponents<Plain>(), (std::vector<Plain*>{plain, more}));
    EXPECT_EQ(o->getComponent<MorePlain>(), more);

    // A module asked for before it is there is found once it is added.
    EXPECT_EQ(t->module<ProbeModule>(), nullptr);
    auto* m = t->addModule(std::make_unique<ProbeModule>());
    EXPECT_EQ(t->module<ProbeModule>(), m);
    EXPECT_EQ(t->module<ProbeModule>(), m);
}

TEST_F(ObjectsTest, AppNoticesReachActiveComponentsOnly) {
    ASSERT_TRUE(t->loadSceneNow("Hooks"));
    t->find("B")->setActive(false);
    t.engine->notifyPause(true);
    t.engine->notifyQuit();
    EXPECT_EQ(Journal::count("A:pause"), 1);
    EXPECT_EQ(Journal::count("B:pause"), 0);
    EXPECT_EQ(Journal::count("Keeper:quit"), 1);
    EXPECT_TRUE(t->quitRequested());
}

// Every kind of content error is reported with the file and the field, and nothing is built.
TEST_F(ObjectsTest, ContentErrorsNameTheFileAndField) {
    struct Case {
        const char* json;
        const char* mentions;
    };
    const Case cases[] = {
        {R"({"name":"X","components":[{"type":"Nope"}]})", "unknown component type 'Nope'"},
        {R"({"name":"X","components":[{"type":"HookProbe","pingz":1}]})", "unknown field 'pingz'"},
        {R"({"name":"X","components":[{"type":"HookProbe","pings":"three"}]})", "HookProbe.pings: expected an integer"},
        {R"({"name":"X","components":[{"type":"HookProbe","buddy":"X/Missing"}]})",
         "reference 'X/Missing' names no object"},
        {R"({"name":"X","colour":1})", "colour: unknown key"},
        {R"({"name":"X","layer":40})", "layer must be 0..31"},
        {R"({"name":"X","template":"Prefab/Absent"})", "cannot load 'Prefab/Absent'"},
        {R"({"name":"X",)", "not valid JSON"},
    };
    testing_support::TempDir content;
    for (const Case& c : cases) {
        // The same file is overwritten for each case, and a new engine is made after it is
        // written, because an engine keeps what it has already loaded.
        content.write("Bad.json", c.json);
        TestEngine bad{content.path()};
        eng::LogCapture log;
        EXPECT_EQ(bad->resources().instantiate("Bad"), nullptr) << c.json;
        EXPECT_TRUE(log.contains(c.mentions)) << c.json;
        EXPECT_TRUE(log.contains("Bad.json")) << c.json;
        // Some cases fail after the object's name has been read, so this also shows that no
        // half-built object is left behind.
        EXPECT_EQ(bad->liveObjectCount(), 0);
    }
    // A missing scene is skipped and the program goes on.
    eng::LogCapture log;
    EXPECT_FALSE(t->loadSceneNow("NoSuchScene"));
    EXPECT_TRUE(log.contains("NoSuchScene"));
}

TEST_F(ObjectsTest, ResourcePathsStayInsideTheContentFolder) {
    eng::LogCapture log;
    EXPECT_EQ(t->resources().load("../../etc/passwd"), nullptr);
    EXPECT_EQ(t->resources().load("/etc/passwd"), nullptr);
    EXPECT_NE(t->resources().load("Prefab/Probe"), nullptr);
    // A second load gives the same object, not a second copy read from disk.
    EXPECT_EQ(t->resources().load("Prefab/Probe").get(), t->resources().load("Prefab/Probe").get());
}

// While a scene loads in the background, the files it names (templates in templates), and what
// it asks for once started, are read too: the hand-over builds them with the files gone from
// disk. A file that does not parse is not reported then, only by the frame that needs it.
TEST_F(ObjectsTest, AsyncSceneLoadReadsAheadWhatItNamesAndNeeds) {
    if (!eng::kThreadsAvailable) GTEST_SKIP() << "prepared in the frames that hold the load back without threads";
    testing_support::TempDir content;
    // Broken is named only under a comment key, so no object needs it. Inner is reached in two
    // steps, through Part, and B's reference can be resolved only once A's template has been
    // expanded.
    content.write("scenes/Ahead.json", R"({"objects": [
        {"name": "A", "template": "Prefab/Part", "comment": "Prefab/Broken"},
        {"name": "B", "components": [{"type": "HookProbe", "buddy": "A/Inner"}]}]})");
    content.write("Prefab/Part.json", R"({"name": "Part", "children": [{"template": "Prefab/Inner"}]})");
    content.write("Prefab/Inner.json", R"({"name": "Inner"})");
    content.write("Map/Extra.json", R"({"name": "Extra"})");
    content.write("Prefab/Broken.json", R"({"name": )");
    TestEngine e{content.path()};
    std::vector<std::string> asked;
    // Extra is not named in any of the files, so this callback is the only way the loader can
    // learn of it.
    e->setSceneNeeds([&](const std::string& scene) {
        asked.push_back(scene);
        return eng::Engine::SceneNeeds{{}, {"Map/Extra"}};
    });
    eng::LogCapture log;
    auto op = e->loadSceneAsync("Ahead");
    // No frame is run here, so parsed() can turn true only through the loader's own threads. The
    // wait ends after roughly 5 s at worst.
    for (int i = 0; i < 5000 && !op->parsed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(op->parsed());
    EXPECT_EQ(asked, std::vector<std::string>{"Ahead"});
    EXPECT_FALSE(log.contains("Broken")) << "reported only when needed";
    for (const char* f : {"Prefab/Part.json", "Prefab/Inner.json", "Map/Extra.json"})
        std::filesystem::remove(content.path() / f);

    e->frame(1.0f / 60);
    ASSERT_TRUE(op->isDone());
    ASSERT_FALSE(op->failed());
    eng::GameObject* a = e->find("A");
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a->find("Inner"), nullptr) << "a template named by a template";
    EXPECT_NE(e->resources().instantiate("Map/Extra"), nullptr);
    EXPECT_EQ(e->resources().load("Prefab/Broken"), nullptr);
    EXPECT_TRUE(log.contains("Broken.json"));
}

// With threads, the scene's objects and one instance of each template it needs are built and
// prepared off the main thread while the panel shows; no hook runs before the hand-over. The
// instance built ahead serves the first instantiate only, a broken one is reported when it is
// instantiated, and what one scene had built is not left for the next.
TEST_F(ObjectsTest, AsyncSceneLoadBuildsTheSceneAndWhatItInstantiatesAhead) {
    if (!eng::kThreadsAvailable) GTEST_SKIP() << "built at the hand-over without threads";
    testing_support::TempDir content;
    content.write("scenes/Ahead.json", R"({"objects": [{"name": "A", "components": [{"type": "HookProbe"}]}]})");
    content.write("Map/Extra.json", R"({"name": "Extra", "components": [{"type": "HookProbe"}]})");
    content.write("Prefab/Broken.json", R"({"name": "Broken", "components": [{"type": "NoSuchType"}]})");
    TestEngine e{content.path()};
    e->setSceneNeeds([](const std::string&) { return eng::Engine::SceneNeeds{{}, {"Map/Extra", "Prefab/Broken"}}; });
    // Passes null through, so a failed lookup ends in an assertion and not in a crash.
    auto probeOf = [](eng::GameObject* o) { return o ? o->getComponent<HookProbe>() : nullptr; };
    const std::thread::id mainThread = std::this_thread::get_id();

    eng::LogCapture log;
    auto op = e->loadSceneAsync("Ahead");
    for (int i = 0; i < 5000 && !op->parsed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(op->parsed());
    EXPECT_TRUE(Journal::lines().empty()) << "no hook runs before the hand-over";
    EXPECT_FALSE(log.contains("NoSuchType")) << "reported only when instantiated";

    e->frame(1.0f / 60);
    ASSERT_TRUE(op->isDone() && !op->failed());
    HookProbe* a = probeOf(e->find("A"));
    ASSERT_NE(a, nullptr);
    // preparedOn starts as the empty thread id. Being set shows that the probe was prepared, and
    // differing from the main thread shows where.
    EXPECT_NE(a->preparedOn, std::thread::id{});
    EXPECT_NE(a->preparedOn, mainThread);
    EXPECT_GE(Journal::indexOf("A:create"), 0);

    HookProbe* ahead = probeOf(e->resources().instantiate("Map/Extra"));
    // The instance built ahead was used up by the call before, so this one is built during the
    // call and its preparedOn stays empty.
    HookProbe* onTheSpot = probeOf(e->resources().instantiate("Map/Extra"));
    ASSERT_TRUE(ahead && onTheSpot);
    EXPECT_NE(ahead->preparedOn, std::thread::id{}) << "the first instance is the one built ahead";
    EXPECT_EQ(onTheSpot->preparedOn, std::thread::id{});
    EXPECT_GE(Journal::indexOf("Extra:create"), 0);
    EXPECT_EQ(e->resources().instantiate("Prefab/Broken"), nullptr);
    EXPECT_TRUE(log.contains("NoSuchType"));
    EXPECT_TRUE(log.contains("Broken.json"));

    // Built ahead for a scene and never used: the next scene does not get it.
    auto again = e->loadSceneAsync("Ahead");
    for (int i = 0; i < 5000 && !again->parsed(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    e->frame(1.0f / 60);
    ASSERT_TRUE(again->isDone());
    ASSERT_TRUE(e->loadSceneNow("Ahead"));
    HookProbe* later = probeOf(e->resources().instantiate("Map/Extra"));
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(later->preparedOn, std::thread::id{});
}

}  // namespace
