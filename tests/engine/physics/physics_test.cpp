#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/worker.h"
#include "engine/core/worker_wakes.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_collider.h"
#include "engine/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace eng;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

// Writes every notice it gets as "<self>:<kind>:<other>" into one journal.
struct Journal {
    static std::vector<std::string>& lines() {
        static std::vector<std::string> l;
        return l;
    }
    static int count(const std::string& s) {
        int n = 0;
        for (auto& x : lines()) n += x == s;
        return n;
    }
    static int countPrefix(const std::string& s) {
        int n = 0;
        for (auto& x : lines()) n += x.rfind(s, 0) == 0;
        return n;
    }
};

class Listener : public Component {
public:
    std::function<void(Listener&, const Contact&)> onBegin;
    Contact last;
    void note(const std::string& kind, GameObject* other) {
        Journal::lines().push_back(gameObject().name + ":" + kind + ":" + (other ? other->name : "?"));
    }
    void onContactBegin(const Contact& c) override {
        note("begin", c.other);
        if (onBegin) onBegin(*this, c);
    }
    void onContactStay(const Contact& c) override {
        note("stay", c.other);
        last = c;
    }
    void onContactEnd(const Contact& c) override { note("end", c.other); }
    void onOverlapBegin(Collider& other) override { note("overlap", &other.gameObject()); }
};

// Marks particle objects made from the test template.
class ParticleTag : public Component {};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        registry().component<ParticleTag>("ParticleTag");
        Journal::lines().clear();
    }
    TestEngine t{testData("engine/physics/data")};
    PhysicsWorld& world() { return *PhysicsWorld::of(*t); }

    // A box object; no body unless a type is given.
    GameObject* box(const std::string& name, Vec2 pos, Vec2 size, std::optional<BodyType> type = std::nullopt,
                    int layer = 0, bool trigger = false) {
        GameObject* o = t->createObject(name);
        o->layer = layer;
        o->transform().setPosition({pos, 0});
        if (type) {
            BodyDef d;
            d.bodyType = *type;
            o->addComponent<RigidBody>(d);
        }
        ColliderDef cd;
        cd.isTrigger = trigger;
        o->addComponent<BoxCollider>(size, cd);
        return o;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) t->frame(0.02f);  // one fixed step per frame
    }
};

TEST_F(PhysicsTest, ContentNamesLayersAndMissingSettingsMeanDefaults) {
    EXPECT_EQ(t->layers().byName("Hero"), 9);
    EXPECT_FALSE(world().layersCollide(9, 12));
    EXPECT_TRUE(world().layersCollide(9, 14));
    EXPECT_EQ(world().defaultCastMask(), kAllLayers & ~(1u << 4));
    EXPECT_FLOAT_EQ(world().gravity().y, -10.0f);

    testing_support::TempDir empty;
    TestEngine bare{empty.path()};
    PhysicsWorld* w = PhysicsWorld::of(*bare);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->gravity().y, -9.81f);
    EXPECT_EQ(w->defaultCastMask(), kAllLayers);
    for (int a : {0, 9, 31}) EXPECT_TRUE(w->layersCollide(a, 31 - a));

    // Bad entries are named in the log and skipped; the good ones still apply.
    LogCapture log;
    EXPECT_FALSE(w->configure(Json::parse(R"({"gravity": "down", "layers": {"Deep": 40, "Mud": 3},
        "noCollision": [["Nope", 1], ["Mud", 3]], "notSeenByCasts": [99], "velocityIterations": 0})"),
                              "bad.json"));
    EXPECT_TRUE(log.contains("bad.json: gravity"));
    EXPECT_TRUE(log.contains("layers.Deep"));
    EXPECT_TRUE(log.contains("noCollision[0]"));
    EXPECT_TRUE(log.contains("notSeenByCasts[0]"));
    EXPECT_TRUE(log.contains("velocityIterations"));
    EXPECT_EQ(bare->layers().byName("Mud"), 3);
    EXPECT_FALSE(w->layersCollide(3, 3));
    EXPECT_FLOAT_EQ(w->gravity().y, -9.81f);
    EXPECT_EQ(w->settings().velocityIterations, 8);
}

TEST_F(PhysicsTest, RayHitsCollidersContainingTheOriginFirstTriggersBeforeSolid) {
    GameObject* solid = box("Solid", {0, 0}, {2, 2});
    GameObject* trigger = box("Trigger", {0, 0}, {1, 1}, std::nullopt, 0, true);
    box("Far", {0, 5}, {1, 1});
    GameObject* near = box("Near", {0, 3}, {1, 1});

    RaycastHit h = world().raycast({0.1f, 0.1f}, {0, 1});
    ASSERT_TRUE(h);
    EXPECT_EQ(h.object, trigger);
    EXPECT_FLOAT_EQ(h.distance, 0.0f);

    trigger->getComponent<BoxCollider>()->setEnabled(false);
    h = world().raycast({0.1f, 0.1f}, {0, 1});
    EXPECT_EQ(h.object, solid);

    // From outside everything: the nearest along the ray, whatever the creation order.
    solid->setActive(false);
    h = world().raycast({0, 1.5f}, {0, 7});
    ASSERT_TRUE(h);
    EXPECT_EQ(h.object, near);
    EXPECT_NEAR(h.distance, 1.0f, 1e-3f);
    EXPECT_NEAR(h.point.y, 2.5f, 1e-3f);

    // A zero direction only finds what contains the origin.
    EXPECT_FALSE(world().raycast({0, 1.5f}, {0, 0}));
    EXPECT_EQ(world().raycast({0, 3}, {0, 0}).object, near);
}

TEST_F(PhysicsTest, CastsFromFarOrNonFinitePointsFindNothingAndNeverAbort) {
    // A huge box around the origin: any cast that reaches Box2D from these points would
    // assert there (a ray whose ends round together) or hit it.
    box("Everything", {0, 0}, {4, 4});
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        Vec2 origin, dir;
        float distance;
    };
    const Case cases[] = {
        {{3e11f, 0}, {3e11f, 0}, 10000},  // a press far off the map, cast outward
        {{-3e11f, 3e11f}, {-1, 1}, 10000}, {{inf, inf}, {inf, inf}, 10000},
        {{nan, 0}, {0, 1}, 10000},         {{2e6f, 0}, {-1, 0}, 1e38f},  // out of the world box, aimed back at the map
        {{0, 10}, {0, -1}, 1e-30f},                                      // so short that its ends coincide
        {{0, 10}, {inf, 0}, 100},          {{0, 10}, {0, -1}, nan},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(world().raycast(c.origin, c.dir, c.distance, kAllLayers)) << c.origin.x << " " << c.distance;
        EXPECT_FALSE(world().linecast(c.origin, c.origin + c.dir, kAllLayers)) << c.origin.x;
    }
    EXPECT_EQ(world().overlapPoint({nan, nan}, kAllLayers), nullptr);
    // Still seen from near, and with a ray that spans the whole world box.
    EXPECT_TRUE(world().raycast({0, 10}, {0, -1}, 1e38f, kAllLayers));
    EXPECT_TRUE(world().raycast({0, 9e5f}, {0, -1}, 1e38f, kAllLayers));
}

TEST_F(PhysicsTest, RaysSkipLayersNotSeenByCastsUnlessAskedFor) {
    box("Puddle", {0, 2}, {1, 1}, std::nullopt, /*Water*/ 4);
    GameObject* wall = box("Wall", {0, 4}, {1, 1}, std::nullopt, 14);
    EXPECT_EQ(world().raycast({0, 0}, {0, 1}).object, wall);
    EXPECT_EQ(world().raycast({0, 0}, {0, 1}, layerMask({"Water"})).object->name, "Puddle");
}

TEST_F(PhysicsTest, LineCastSeesOnlyTheMasksLayers) {
    box("Hero", {2, 0}, {0.5f, 1}, BodyType::Kinematic, 9);
    box("Wall", {-2, 0}, {0.5f, 2}, std::nullopt, 14);
    struct Case {
        Vec2 to;
        LayerMask mask;
        const char* hit;
    };
    const Case cases[] = {
        {{4, 0}, layerMask({"Hero"}), "Hero"},
        {{4, 0}, layerMask({"WallBorder"}), nullptr},
        {{-4, 0}, layerMask({"WallBorder"}), "Wall"},
        {{-4, 0}, layerMask({"Hero", "Princess"}), nullptr},
        {{1, 0}, layerMask({"Hero"}), nullptr},  // stops short of him
        {{4, 0}, 0, nullptr},
    };
    for (const Case& c : cases) {
        RaycastHit h;
        bool any = world().linecast({0, 0}, c.to, c.mask, &h);
        EXPECT_EQ(any, c.hit != nullptr) << c.to.x;
        if (c.hit && h) {
            EXPECT_EQ(h.object->name, c.hit);
        }
    }
    LogCapture log;
    EXPECT_EQ(layerMask({"NoSuchLayer"}), 0u);
    EXPECT_TRUE(log.contains("NoSuchLayer"));
}

TEST_F(PhysicsTest, RestingContactBeginsOnceThenStaysEveryStep) {
    GameObject* ground = box("Ground", {0, 0}, {10, 1});
    ground->addComponent<Listener>();
    GameObject* crate = box("Crate", {0, 0.9f}, {1, 1}, BodyType::Dynamic);
    auto* cl = crate->addComponent<Listener>();
    // The step that begins the touch tells only the begin; every later step tells one stay.
    int begun = 0;
    while (Journal::count("Crate:begin:Ground") == 0 && begun < 10) {
        steps(1);
        ++begun;
    }
    ASSERT_EQ(Journal::count("Crate:begin:Ground"), 1);
    EXPECT_EQ(Journal::count("Ground:begin:Crate"), 1);
    EXPECT_EQ(Journal::countPrefix("Crate:stay"), 0);
    EXPECT_EQ(Journal::countPrefix("Ground:stay"), 0);
    steps(30 - begun);
    // Each side sees the touch from itself toward the other.
    EXPECT_NEAR(cl->last.normal.y, -1.0f, 1e-3f);
    EXPECT_NEAR(ground->getComponent<Listener>()->last.normal.y, 1.0f, 1e-3f);
    EXPECT_NEAR(cl->last.point.y, 0.5f, 0.02f);
    EXPECT_EQ(cl->last.otherCollider, ground->getComponent<BoxCollider>());
    EXPECT_EQ(cl->last.collider, crate->getComponent<BoxCollider>());
    EXPECT_EQ(Journal::count("Crate:begin:Ground"), 1);
    EXPECT_EQ(Journal::count("Ground:begin:Crate"), 1);
    EXPECT_EQ(Journal::count("Crate:stay:Ground"), 30 - begun);
    EXPECT_EQ(Journal::count("Ground:stay:Crate"), 30 - begun);
    EXPECT_EQ(Journal::countPrefix("Crate:end"), 0);
}

// The begin notice tells how hard the touch began, measured before the step's solver stops the
// fall; the velocity after the step has lost it. Each side sees the same closing speed.
TEST_F(PhysicsTest, BeginNoticeTellsTheSpeedTheBodiesMetAt) {
    const float g = std::fabs(world().gravity().y);
    const std::vector<float> drops = {0.3f, 1.5f, 4.0f};
    struct Seen {
        std::optional<Contact> crate, ground;
    };
    std::vector<Seen> seen(drops.size());
    for (size_t i = 0; i < drops.size(); ++i) {
        const float x = 20.0f * static_cast<float>(i);  // far apart: three separate drops
        auto* gl = box("Ground" + std::to_string(i), {x, 0}, {10, 1})->addComponent<Listener>();
        auto* cl =
            box("Crate" + std::to_string(i), {x, 1.0f + drops[i]}, {1, 1}, BodyType::Dynamic)->addComponent<Listener>();
        cl->onBegin = [&seen, i](Listener&, const Contact& c) {
            if (!seen[i].crate) seen[i].crate = c;
        };
        gl->onBegin = [&seen, i](Listener&, const Contact& c) {
            if (!seen[i].ground) seen[i].ground = c;
        };
    }
    steps(100);
    for (size_t i = 0; i < drops.size(); ++i) {
        SCOPED_TRACE("drop " + std::to_string(drops[i]));
        ASSERT_TRUE(seen[i].crate && seen[i].ground);
        const Contact& c = *seen[i].crate;
        const float expected = std::sqrt(2 * g * drops[i]);
        EXPECT_NEAR(c.impactSpeed(), expected, 0.15f * expected + 0.2f);
        EXPECT_NEAR(seen[i].ground->impactSpeed(), c.impactSpeed(), 1e-4f);
        // After the step the crate rests: what it hit with is only in the approach.
        EXPECT_LT(std::fabs(dot(c.relativeVelocity, c.normal)), 0.5f * expected);
    }
}

TEST_F(PhysicsTest, TakingAColliderOutWhileTouchingEndsItsContacts) {
    const std::vector<std::pair<const char*, std::function<void(GameObject*)>>> ways = {
        {"switched off", [](GameObject* o) { o->getComponent<BoxCollider>()->setEnabled(false); }},
        {"deactivated", [](GameObject* o) { o->setActive(false); }},
        {"destroyed", [](GameObject* o) { o->engine()->destroy(o); }},
    };
    for (auto& [how, takeOut] : ways) {
        Journal::lines().clear();
        GameObject* ground = box("Ground", {0, 0}, {10, 1});
        ground->addComponent<Listener>();
        GameObject* crate = box("Crate", {0, 0.9f}, {1, 1}, BodyType::Dynamic);
        crate->addComponent<Listener>();
        steps(10);
        ASSERT_EQ(Journal::count("Ground:begin:Crate"), 1) << how;
        Ref<GameObject> crateLeft(crate);
        takeOut(crate);
        steps(3);
        EXPECT_EQ(Journal::count("Ground:end:Crate"), 1) << how;
        int stays = Journal::count("Ground:stay:Crate");
        steps(3);
        EXPECT_EQ(Journal::count("Ground:stay:Crate"), stays) << how;
        EXPECT_EQ(Journal::count("Ground:end:Crate"), 1) << how;
        // Nothing reaches an inactive object.
        if (std::string(how) != "switched off") {
            EXPECT_EQ(Journal::countPrefix("Crate:end"), 0) << how;
        }
        t->destroy(ground);
        if (crateLeft) t->destroy(crateLeft.get());
        steps(1);
    }
}

TEST_F(PhysicsTest, ObjectDeactivatedByAnEarlierHandlerOfTheSameStepHearsNothing) {
    GameObject* ground = box("Ground", {0, 0}, {10, 1});
    auto* g = ground->addComponent<Listener>();
    GameObject* a = box("A", {-2, 0.9f}, {1, 1}, BodyType::Dynamic);
    GameObject* b = box("B", {2, 0.9f}, {1, 1}, BodyType::Dynamic);
    a->addComponent<Listener>();
    b->addComponent<Listener>();
    // Whichever box touches first, the ground's handler puts the other one away.
    g->onBegin = [&](Listener&, const Contact& c) { (c.other == a ? b : a)->setActive(false); };
    steps(5);
    const int beganA = Journal::count("A:begin:Ground"), beganB = Journal::count("B:begin:Ground");
    EXPECT_EQ(beganA + beganB, 1);
    GameObject* gone = beganA ? b : a;
    EXPECT_EQ(Journal::countPrefix(gone->name + ":"), 0);
    EXPECT_EQ(Journal::count("Ground:begin:" + gone->name), 0);
    EXPECT_EQ(Journal::count("Ground:end:" + gone->name), 0);
}

TEST_F(PhysicsTest, TriggersReportOverlapOnceToBothSidesAndNeverPush) {
    GameObject* gate = box("Gate", {0, 0}, {2, 2}, std::nullopt, 0, true);
    gate->addComponent<Listener>();
    GameObject* ball = t->createObject("Ball");
    ball->transform().setPosition({0, 3, 0});
    ball->addComponent<RigidBody>();
    ball->addComponent<CircleCollider>(0.25f);
    ball->addComponent<Listener>();
    steps(60);
    EXPECT_EQ(Journal::count("Gate:overlap:Ball"), 1);
    EXPECT_EQ(Journal::count("Ball:overlap:Gate"), 1);
    EXPECT_EQ(Journal::countPrefix("Ball:begin"), 0);
    EXPECT_LT(ball->transform().position().y, -1.5f);  // fell straight through, and out again
    // A trigger tells its overlap's start alone: leaving it is no contact's end.
    EXPECT_EQ(Journal::countPrefix("Ball:end"), 0);
    EXPECT_EQ(Journal::countPrefix("Gate:end"), 0);
}

// A collider made of several pieces (a concave outline cut into triangles, a chain of edges)
// touches another through as many of them as it likes: the pair still begins once and ends once.
TEST_F(PhysicsTest, TouchingThroughSeveralPiecesBeginsAndEndsOnce) {
    struct Ground {
        const char* name;
        std::function<void(GameObject*)> shape;
    };
    const Ground grounds[] = {
        // A slab with a notch under the crate's middle: triangles on both sides of it.
        {"concave polygon",
         [](GameObject* g) {
             g->addComponent<PolygonCollider>(std::vector<Vec2>{
                 {-5, -1}, {5, -1}, {5, 0}, {0.3f, 0}, {0.3f, -0.5f}, {-0.3f, -0.5f}, {-0.3f, 0}, {-5, 0}});
         }},
        // A floor of edges with a shallow dip under the crate.
        {"edge chain",
         [](GameObject* g) {
             g->addComponent<EdgeCollider>(
                 std::vector<Vec2>{{-5, 0}, {-0.8f, 0}, {-0.4f, -0.2f}, {0.4f, -0.2f}, {0.8f, 0}, {5, 0}});
         }},
    };
    for (const Ground& gr : grounds) {
        SCOPED_TRACE(gr.name);
        Journal::lines().clear();
        GameObject* ground = t->createObject("Ground");
        gr.shape(ground);
        ground->addComponent<Listener>();
        GameObject* crate = box("Crate", {0, 0.6f}, {2.4f, 1}, BodyType::Dynamic);
        crate->addComponent<Listener>();
        steps(40);
        EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "resting across the pieces";
        EXPECT_EQ(Journal::count("Crate:begin:Ground"), 1);
        EXPECT_EQ(Journal::count("Ground:begin:Crate"), 1);
        EXPECT_EQ(world().touchingPairCount(), 1);
        EXPECT_GT(Journal::count("Crate:stay:Ground"), 30);
        crate->transform().setPosition({0, 20, 0});
        steps(2);
        EXPECT_EQ(Journal::count("Crate:end:Ground"), 1);
        EXPECT_EQ(Journal::count("Ground:end:Crate"), 1);
        t->destroy(ground);
        t->destroy(crate);
        steps(1);
    }
}

// Hooks a component's class overrides, found from its type whichever way it was made.
struct BeginOnly : Component {
    int begins = 0;
    void onContactBegin(const Contact&) override { ++begins; }
};
struct StayBelowBeginOnly : BeginOnly {
    void onContactStay(const Contact&) override {}
};
struct PrivateEnd : Component {
private:
    void onContactEnd(const Contact&) override {}
};
struct OverlapOnly : Component {
    void onOverlapBegin(Collider&) override {}
};
struct NoHooks : Component {
    void onUpdate() override {}
};
struct LeftViewOnly : Component {
    void onLeftView() override {}
};

TEST_F(PhysicsTest, HooksAreKnownFromTheComponentsClass) {
    registry().component<BeginOnly>("BeginOnly");
    registry().component<StayBelowBeginOnly>("StayBelowBeginOnly");
    struct Case {
        const char* type;
        std::function<Component*(GameObject*)> add;
        std::uint8_t hooks;
    };
    const Case cases[] = {
        {"BeginOnly", [](GameObject* o) { return o->addComponent<BeginOnly>(); }, kContactBegin},
        {"StayBelowBeginOnly", [](GameObject* o) { return o->addComponent<StayBelowBeginOnly>(); },
         kContactBegin | kContactStay},
        {"PrivateEnd", [](GameObject* o) { return o->addComponent<PrivateEnd>(); }, kContactEnd},
        {"OverlapOnly", [](GameObject* o) { return o->addComponent<OverlapOnly>(); }, kOverlapBegin},
        {"NoHooks", [](GameObject* o) { return o->addComponent<NoHooks>(); }, 0},
        {"Listener", [](GameObject* o) { return o->addComponent<Listener>(); },
         kContactBegin | kContactStay | kContactEnd | kOverlapBegin},
        {"LeftViewOnly", [](GameObject* o) { return o->addComponent<LeftViewOnly>(); }, kLeftView},
        {"BoxCollider",
         [](GameObject* o) {
             return o->addComponent<BoxCollider>(Vec2{1, 1});
         },
         0},
        {"RigidBody", [](GameObject* o) { return o->addComponent<RigidBody>(); }, 0},
        // Made by name, as content makes it.
        {"BeginOnly from the registry",
         [](GameObject* o) { return o->addComponent(registry().find("BeginOnly")->make()); }, kContactBegin},
        {"StayBelowBeginOnly from the registry",
         [](GameObject* o) { return o->addComponent(registry().find("StayBelowBeginOnly")->make()); },
         kContactBegin | kContactStay},
    };
    for (const Case& c : cases) {
        GameObject* o = t->createObject(c.type);
        EXPECT_EQ(c.add(o)->hooks(), c.hooks) << c.type;
    }
}

// Touches where nothing overrides the stay hook make no stay notices; one component that does
// brings back exactly the stays of its own touches.
TEST_F(PhysicsTest, StaysAreMadeOnlyWhereAComponentHearsThem) {
    GameObject* ground = box("Ground", {0, 0}, {12, 1});
    std::vector<BeginOnly*> drops;
    for (int i = 0; i < 20; ++i) {
        GameObject* d = t->createObject("Drop");
        d->transform().setPosition({-4.75f + 0.5f * static_cast<float>(i), 0.75f, 0});
        d->addComponent<RigidBody>();
        d->addComponent<CircleCollider>(0.2f);
        drops.push_back(d->addComponent<BeginOnly>());
    }
    GameObject* crate = box("Crate", {0, 3}, {1, 1}, BodyType::Dynamic);
    steps(60);
    ASSERT_GE(world().touchingPairCount(), 20);
    for (BeginOnly* d : drops) EXPECT_GE(d->begins, 1);  // the ground, and the crate for some
    EXPECT_EQ(world().stayNoticeCount(), 0);
    // The crate hears stays: only its own touches (with the drops under it) come back.
    crate->addComponent<Listener>();
    steps(1);
    const int crateStays = Journal::countPrefix("Crate:stay");
    EXPECT_GT(crateStays, 0);
    EXPECT_EQ(world().stayNoticeCount(), crateStays);
    EXPECT_LT(world().stayNoticeCount(), world().touchingPairCount());
    // On the ground's side, every touch resting on it.
    ground->addComponent<Listener>();
    steps(1);
    EXPECT_EQ(Journal::countPrefix("Ground:stay"), 20);
    EXPECT_EQ(world().stayNoticeCount(), 20 + Journal::countPrefix("Crate:stay") - crateStays);
}

TEST_F(PhysicsTest, CollisionMatrixFromContentIsHonoured) {
    struct Case {
        int floorLayer;
        bool lands;
    };
    for (Case c : {Case{12, false}, Case{14, true}, Case{0, true}}) {
        GameObject* floor = box("Floor", {0, 0}, {4, 0.5f}, std::nullopt, c.floorLayer);
        GameObject* hero = box("Hero", {0, 1}, {0.5f, 0.5f}, BodyType::Dynamic, 9);
        steps(50);
        EXPECT_EQ(hero->transform().position().y > 0, c.lands) << c.floorLayer;
        t->destroy(floor);
        t->destroy(hero);
        steps(1);
    }
    // Changed at run time, colliders already in the world follow.
    GameObject* floor = box("Floor", {0, 0}, {4, 0.5f}, std::nullopt, 14);
    GameObject* hero = box("Hero", {0, 1}, {0.5f, 0.5f}, BodyType::Dynamic, 9);
    steps(40);
    ASSERT_GT(hero->transform().position().y, 0);
    world().setLayersCollide(9, 14, false);
    steps(40);
    EXPECT_LT(hero->transform().position().y, 0);
    (void)floor;
}

TEST_F(PhysicsTest, DynamicBodiesWriteTheirPoseBackUnderAScaledParent) {
    GameObject* parent = t->createObject("Holder");
    parent->transform().setPosition({5, 0, 0});
    parent->transform().setLocalScale({2, 2, 1});
    GameObject* ball = t->createObject("Ball", parent);
    ball->transform().setLocalPosition({0, 10, 3});
    auto* rb = ball->addComponent<RigidBody>();
    ball->addComponent<CircleCollider>(0.1f);
    steps(50);  // one second of free fall
    Vec3 p = ball->transform().position();
    EXPECT_NEAR(p.x, 5.0f, 1e-4f);
    EXPECT_NEAR(p.y, 20.0f - 5.0f, 0.15f);
    EXPECT_NEAR(ball->transform().localPosition().y, (20.0f - 5.0f) / 2, 0.1f);
    EXPECT_FLOAT_EQ(ball->transform().localPosition().z, 3.0f);  // depth is the game's
    EXPECT_NEAR(rb->velocity().y, -10.0f, 0.1f);
    // The world sees the ball where the object says it is.
    RaycastHit h = world().raycast({p.x, 0}, {0, 1}, kAllLayers);
    ASSERT_TRUE(h);
    EXPECT_NEAR(h.point.y, p.y - 0.2f, 0.01f);  // radius 0.1 at scale 2
}

TEST_F(PhysicsTest, ForcesLastOneStepAndImpulsesChangeVelocityAtOnce) {
    world().setGravity({0, 0});
    GameObject* o = t->createObject("Puck");
    BodyDef d;
    d.mass = 2;
    auto* rb = o->addComponent<RigidBody>(d);
    o->addComponent<CircleCollider>(0.5f);
    rb->addImpulse({4, 0});
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
    EXPECT_NEAR(rb->mass(), 2.0f, 1e-4f);
    rb->addForce({0, 100});  // 50 units/s^2 for one step of 0.02 s
    steps(3);
    EXPECT_NEAR(rb->velocity().y, 1.0f, 1e-3f);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-3f);
}

TEST_F(PhysicsTest, TransformMovesPushDynamicBodies) {
    world().setGravity({0, 0});
    struct Case {
        const char* what;
        std::optional<BodyType> type;
    };
    for (Case c : {Case{"bodiless pin", std::nullopt}, Case{"kinematic body", BodyType::Kinematic}}) {
        GameObject* pin = box("Pin", {0, 0}, {1, 1}, c.type);
        GameObject* crate = box("Crate", {1.2f, 0}, {1, 1}, BodyType::Dynamic);
        steps(1);
        for (int i = 0; i < 50; ++i) {
            pin->transform().translate({0.04f, 0, 0});  // 2 units/s, set by game code
            t->frame(0.02f);
        }
        EXPECT_NEAR(pin->transform().position().x, 2.0f, 1e-4f) << c.what;
        EXPECT_GT(crate->transform().position().x, 2.0f + 0.9f) << c.what;
        EXPECT_GT(crate->getComponent<RigidBody>()->velocity().x, 1.0f) << c.what;
        // The pin is where the game put it.
        EXPECT_EQ(world().raycast({2, 0}, {0, 0}, kAllLayers).object, pin) << c.what;
        t->destroy(pin);
        t->destroy(crate);
        steps(1);
    }
}

TEST_F(PhysicsTest, DynamicBodyMovedByItsTransformJumpsThere) {
    GameObject* hero = box("Hero", {0, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
    steps(5);
    hero->transform().setPosition({10, 20, 0});
    steps(1);
    Vec3 p = hero->transform().position();
    EXPECT_NEAR(p.x, 10.0f, 1e-3f);
    EXPECT_NEAR(p.y, 20.0f, 0.1f);
    EXPECT_EQ(world().raycast({10, p.y}, {0, 0}, kAllLayers).object, hero);
}

// A body made in a frame joins the world when that frame ends. Moved by its transform in a later
// frame, before any step, it starts where it was moved: a dynamic one and a static one alike.
TEST_F(PhysicsTest, ABodyMadeAndMovedBetweenStepsStartsWhereItWasMoved) {
    box("Ground", {0, -1}, {20, 1});
    const float noStep = 0.004f;  // a frame too short for a physics step
    GameObject* crate = box("Crate", {0, 0}, {0.5f, 0.5f}, BodyType::Dynamic);
    GameObject* wall = box("Wall", {5, 0}, {0.5f, 2});
    t->frame(noStep);
    EXPECT_EQ(t->time().fixedStepsThisFrame, 0);
    crate->transform().setPosition({3, 0.5f, 0});
    wall->transform().setPosition({-5, 0, 0});
    t->frame(noStep);
    steps(1);
    Vec3 p = crate->transform().position();
    EXPECT_NEAR(p.x, 3.0f, 1e-3f);
    EXPECT_EQ(world().raycast({-5, 1.5f}, {0, -1}, kAllLayers).object, wall);
    EXPECT_NE(world().raycast({5, 1.5f}, {0, -1}, kAllLayers).object, wall);
}

TEST_F(PhysicsTest, FastSmallBodiesDoNotPassThroughThinGround) {
    struct Case {
        const char* ground;
        float speed;
        const char* how;  // the ground was "placed" there, "moved there" by its transform, or "made static" there
    };
    for (Case c : {Case{"line", 20, "placed"}, Case{"line", 60, "placed"}, Case{"thin box", 40, "placed"},
                   Case{"line", 40, "moved there"}, Case{"line", 40, "made static"}}) {
        GameObject* ground = t->createObject("Ground");
        const std::string how = c.how;
        if (how == "moved there") ground->transform().setPosition({0, -20, 0});
        if (how == "made static") {
            BodyDef d;
            d.gravityScale = 0;
            ground->addComponent<RigidBody>(d);
        }
        if (std::string(c.ground) == "line")
            ground->addComponent<EdgeCollider>(std::vector<Vec2>{{-5, 0}, {5, 0}});
        else
            ground->addComponent<BoxCollider>(Vec2{10, 0.02f});
        if (how != "placed") steps(1);
        if (how == "moved there") ground->transform().setPosition({0, 0, 0});
        if (how == "made static") ground->getComponent<RigidBody>()->setBodyType(BodyType::Static);
        GameObject* drop = t->createObject("Drop");
        drop->transform().setPosition({0.3f, 0.5f, 0});
        BodyDef d;
        d.initialVelocity = {0, -c.speed};
        drop->addComponent<RigidBody>(d);
        drop->addComponent<CircleCollider>(0.05f);
        steps(60);
        EXPECT_GT(drop->transform().position().y, 0.0f) << c.ground << " " << how << " at " << c.speed;
        EXPECT_LT(drop->transform().position().y, 0.2f) << c.ground << " " << how << " at " << c.speed;
        t->destroy(ground);
        t->destroy(drop);
        steps(1);
    }
}

// A particle resting just off a thin wall, too slow for the guard before the step, is hit
// from behind and given within the step more speed than the wall's contact could stop.
TEST_F(PhysicsTest, BodiesPushedFastWithinAStepStayOnTheirSideOfAThinWall) {
    world().setGravity({0, 0});
    struct Pusher {
        const char* name;
        float radius, density, speed;
        int count;  // pushers in a row, touching, all moving
    };
    for (const char* wall : {"line", "thin box"}) {
        for (Pusher p : {Pusher{"particle", 0.06f, 1, 9, 1}, Pusher{"stone", 0.15f, 4, 6, 1},
                         Pusher{"row of particles", 0.06f, 1, 7, 4}}) {
            GameObject* w = t->createObject("Wall");
            if (std::string(wall) == "line")
                w->addComponent<EdgeCollider>(std::vector<Vec2>{{0, -1}, {0, 1}});
            else
                w->addComponent<BoxCollider>(Vec2{0.02f, 2}, ColliderDef{{-0.01f, 0}});
            auto ball = [&](const std::string& name, float x, float r, float density, float speed) {
                GameObject* o = t->createObject(name);
                o->transform().setPosition({x, 0, 0});
                BodyDef d;
                d.fixedRotation = true;
                d.initialVelocity = {speed, 0};
                o->addComponent<RigidBody>(d);
                ColliderDef cd;
                cd.friction = 0;
                cd.density = density;
                o->addComponent<CircleCollider>(r, cd);
                return o;
            };
            // Its centre 0.07 from the wall's face: 0.01 of a gap.
            const float face = std::string(wall) == "line" ? 0.0f : -0.02f;
            GameObject* drop = ball("Drop", face - 0.07f, 0.06f, 1, 0);
            std::vector<GameObject*> pushers;
            float x = face - 0.07f - 0.06f;
            for (int i = 0; i < p.count; ++i) {
                x -= p.radius;
                pushers.push_back(ball("Pusher", x, p.radius, p.density, p.speed));
                x -= p.radius;
            }
            // A centre just inside the box goes back out the way it came; past its middle it is lost.
            const float lost = std::string(wall) == "line" ? 0.0f : -0.01f;
            int crossed = -1;  // the first step that ends with a centre lost to the far side
            for (int s = 0; s < 30 && crossed < 0; ++s) {
                steps(1);
                if (drop->transform().position().x >= lost) crossed = s;
                for (GameObject* o : pushers)
                    if (o->transform().position().x >= lost) crossed = s;
            }
            EXPECT_EQ(crossed, -1) << p.name << " against a " << wall;
            EXPECT_GT(drop->transform().position().x, face - 0.5f) << p.name << " against a " << wall;
            t->destroy(w);
            t->destroy(drop);
            for (GameObject* o : pushers) t->destroy(o);
            steps(1);
        }
    }
}

TEST_F(PhysicsTest, ScaleAndShapesFollowTheObject) {
    GameObject* o = t->createObject("Ramp");
    o->transform().setLocalScale({-2, 1, 1});
    o->addComponent<PolygonCollider>(std::vector<Vec2>{{0, 0}, {1, 0}, {1, 1}, {0.5f, 0.3f}, {0, 1}});  // concave
    o->addComponent<BoxCollider>(Vec2{1, 1}, ColliderDef{{5, 0}});
    // Mirrored: the polygon lies at negative x, the box's offset too.
    EXPECT_TRUE(world().overlapPoint({-1.8f, 0.5f}));
    EXPECT_FALSE(world().overlapPoint({-1.0f, 0.5f}));  // in the notch
    EXPECT_FALSE(world().overlapPoint({1.0f, 0.5f}));
    EXPECT_TRUE(world().overlapPoint({-10.0f, 0.2f}));
    o->transform().setLocalScale({1, 1, 1});
    steps(1);
    EXPECT_TRUE(world().overlapPoint({0.9f, 0.5f}));
    EXPECT_FALSE(world().overlapPoint({0.5f, 0.5f}));
    EXPECT_TRUE(world().overlapPoint({5.0f, 0.2f}));
}

TEST_F(PhysicsTest, FluidEmitterFillsItsRegionWithTemplateParticles) {
    ASSERT_TRUE(t->loadSceneNow("Tank"));
    t->frame(0.02f);
    GameObject* emitterObj = t->find("Emitter");
    auto* emitter = emitterObj->getComponent<FluidEmitter>();
    ASSERT_NE(emitter, nullptr);
    auto parts = emitter->particles();
    ASSERT_EQ(parts.size(), 60u);
    EXPECT_NEAR(emitter->particleRadius(), 0.06f, 1e-6f);
    std::vector<ParticleTag*> tags;
    for (GameObject* p : parts) {
        EXPECT_EQ(p->parent(), emitterObj);
        EXPECT_EQ(p->layer, t->layers().byName("Water"));
        auto* tag = p->getComponent<ParticleTag>();
        ASSERT_NE(tag, nullptr);
        tags.push_back(tag);
        ASSERT_NE(p->getComponent<CircleCollider>(), nullptr);
        Vec3 pos = p->transform().position();
        EXPECT_LE(std::abs(pos.x), 0.8f + 1e-3f);
        EXPECT_GE(pos.y, 0.1f - 1e-3f);
    }
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::unique(tags.begin(), tags.end()), tags.end());  // each its own component
    // The water settles inside the tank; none escape through the walls or the floor.
    steps(150);
    for (GameObject* p : parts) {
        Vec3 pos = p->transform().position();
        EXPECT_LT(std::abs(pos.x), 1.0f);
        EXPECT_GT(pos.y, 0.0f);
    }
    // Recycled particles come back first.
    emitter->recycle(parts[0]);
    EXPECT_EQ(emitter->activeCount(), 59);
    EXPECT_EQ(emitter->spawn({0, 2}), parts[0]);
    EXPECT_EQ(emitter->activeCount(), 60);
}

// The particles an emitter fills with at its start are built off the main thread once it
// arrives; filled with those or, when they are not ready, built on the spot, the water is the same
// and moves the same.
TEST_F(PhysicsTest, FluidEmitterParticlesBuiltAheadAreTheOnesBuiltOnTheSpot) {
    auto play = [](bool ahead) {
        TestEngine te{testData("engine/physics/data")};
        std::vector<std::string> out;
        {
            // Held: the worker learns of the build only when the frame is over, after the fill.
            std::optional<eng::WorkerWakes::Hold> held;
            if (!ahead) held.emplace();
            EXPECT_TRUE(te->loadSceneNow("Tank"));
            if (ahead) te->module<eng::BackgroundJobs>()->worker().flush();
            te->frame(0.02f);
        }
        GameObject* emitterObj = te->find("Emitter");
        auto* emitter = emitterObj ? emitterObj->getComponent<FluidEmitter>() : nullptr;
        if (!emitter) return out;
        for (int i = 0; i < 150; ++i) te->frame(0.02f);
        for (GameObject* p : emitter->particles()) {
            const Vec3 pos = p->transform().position();
            out.push_back(p->name + " " + std::to_string(p->components().size()) + " " + std::to_string(pos.x) + " " +
                          std::to_string(pos.y) + " " + (p->parent() == emitterObj ? "under" : "elsewhere"));
        }
        return out;
    };
    const std::vector<std::string> onTheSpot = play(false);
    ASSERT_EQ(onTheSpot.size(), 60u);
    EXPECT_EQ(play(true), onTheSpot);
}

// Particles built ahead from a template the cache has since dropped and read again are not used:
// the fill builds from the template as it is now.
TEST_F(PhysicsTest, FluidEmitterBuildsAgainFromATemplateReadAgainAfterItsBuildAhead) {
    testing_support::TempDir content;
    std::filesystem::copy(testData("engine/physics/data"), content.path(), std::filesystem::copy_options::recursive);
    TestEngine te{content.path()};
    ASSERT_TRUE(te->loadSceneNow("Tank"));
    te->module<eng::BackgroundJobs>()->worker().flush();
    content.write("Prefab/WaterParticle.json", R"({ "name": "Changed", "layer": "Water",
      "components": [ { "type": "RigidBody", "bodyType": "Dynamic" }, { "type": "CircleCollider", "radius": 0.06 } ] })");
    te->resources().clearCache();
    te->frame(0.02f);
    GameObject* emitterObj = te->find("Emitter");
    ASSERT_NE(emitterObj, nullptr);
    const std::vector<GameObject*> made = emitterObj->getComponent<FluidEmitter>()->particles();
    ASSERT_EQ(made.size(), 60u);
    for (GameObject* p : made) EXPECT_EQ(p->name, "Changed");
}

TEST_F(PhysicsTest, FluidEmitterUsesAFactoryWithoutContent) {
    GameObject* holder = t->createObject("Pool");
    GameObject* e = t->createObject("Emitter");
    auto* em = e->addComponent<FluidEmitter>();
    em->count = 25;
    em->radius = 0.05f;
    em->parent = holder;
    em->regionSize = {0.5f, 0.5f};
    int calls = 0;
    em->setFactory([&](Engine& eng, Vec2 pos, GameObject* parent) {
        ++calls;
        GameObject* p = eng.createObject("Drop", parent);
        p->transform().setPosition({pos, 0});
        p->addComponent<RigidBody>();
        p->addComponent<CircleCollider>(0.2f);
        return p;
    });
    EXPECT_EQ(em->fill(), 25);
    EXPECT_EQ(calls, 25);
    EXPECT_EQ(holder->childCount(), 25);
    EXPECT_FLOAT_EQ(holder->child(3)->getComponent<CircleCollider>()->radius(), 0.05f);
}

}  // namespace
