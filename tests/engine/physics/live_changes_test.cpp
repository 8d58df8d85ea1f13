// Changes made to a body or a collider already in physics take effect on the live body at once:
// mass, type, rotation lock, damping, simulation, sleep, forces off the centre, and the
// colliders' offset, density, friction and bounciness.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "support/test_engine.h"

using namespace eng;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

class LiveChange : public ::testing::Test {
protected:
    TestEngine t{testData("engine/physics/data")};  // gravity (0, -10)
    PhysicsWorld& world() { return *PhysicsWorld::of(*t); }

    GameObject* ground() {
        GameObject* g = t->createObject("Ground");
        BodyDef d;
        d.bodyType = BodyType::Static;
        g->addComponent<RigidBody>(d);
        g->addComponent<BoxCollider>(Vec2{40, 1});
        return g;
    }
    // A unit box (mass 1 at density 1) at `at`, without damping so that speeds are exact.
    RigidBody* crate(Vec2 at, float gravityScale = 1) {
        GameObject* o = t->createObject("Crate");
        o->transform().setPosition({at, 0});
        BodyDef d;
        d.gravityScale = gravityScale;
        d.angularDamping = 0;
        auto* b = o->addComponent<RigidBody>(d);
        o->addComponent<BoxCollider>(Vec2{1, 1});
        return b;
    }
    void steps(int n) {
        for (int i = 0; i < n; ++i) t->frame(0.02f);  // one fixed step per frame
    }
    static float y(RigidBody* b) { return b->transform().position().y; }
};

TEST_F(LiveChange, MassSetOnALiveBodyDecidesWhatAnImpulseDoes) {
    RigidBody* b = crate({0, 0}, 0);
    steps(1);
    EXPECT_NEAR(b->mass(), 1.0f, 1e-4f);
    b->setMass(4);
    EXPECT_NEAR(b->mass(), 4.0f, 1e-4f);
    b->addImpulse({8, 0});
    EXPECT_NEAR(b->velocity().x, 2.0f, 1e-4f);
    b->setMass(0);  // back to what the collider's density gives
    EXPECT_NEAR(b->mass(), 1.0f, 1e-4f);
    b->addImpulse({1, 0});
    EXPECT_NEAR(b->velocity().x, 3.0f, 1e-4f);
}

TEST_F(LiveChange, TypeSwitchHoldsAndReleasesAFallingBody) {
    RigidBody* b = crate({0, 10});
    steps(5);
    ASSERT_LT(y(b), 10.0f);
    b->setBodyType(BodyType::Static);
    EXPECT_FALSE(b->isDynamic());
    const float held = y(b);
    steps(20);
    EXPECT_EQ(y(b), held);
    b->setBodyType(BodyType::Dynamic);
    EXPECT_TRUE(b->isDynamic());
    steps(10);
    EXPECT_LT(y(b), held - 0.1f);
}

TEST_F(LiveChange, RotationLockStopsTurningFromImpulsesAndForcesOffTheCentre) {
    RigidBody* b = crate({0, 0}, 0);
    steps(1);
    b->setFixedRotation(true);
    b->addAngularImpulse(30);
    b->addForceAtPosition({0, 50}, {0.5f, 0});
    steps(5);
    EXPECT_EQ(b->angularVelocity(), 0.0f);
    EXPECT_EQ(b->transform().rotation(), 0.0f);
    EXPECT_GT(b->velocity().y, 0.0f) << "the force still pushes";

    b->setFixedRotation(false);
    b->addAngularImpulse(30);
    EXPECT_GT(b->angularVelocity(), 0.0f);
    const float spin = b->angularVelocity();
    // Pushed up at its right edge, it turns counter-clockwise faster.
    b->addForceAtPosition({0, 50}, b->transform().position().xy() + Vec2{0.5f, 0});
    steps(1);
    EXPECT_GT(b->angularVelocity(), spin);
}

TEST_F(LiveChange, AngularVelocityIsInDegreesPerSecond) {
    RigidBody* b = crate({0, 0}, 0);
    steps(1);
    b->setAngularVelocity(90);
    EXPECT_NEAR(b->angularVelocity(), 90.0f, 1e-3f);
    steps(50);  // one second
    EXPECT_NEAR(b->transform().rotation(), 90.0f, 1.0f);
}

TEST_F(LiveChange, DampingSlowsAMovingBody) {
    RigidBody* free = crate({0, 0}, 0);
    RigidBody* damped = crate({0, 5}, 0);
    steps(1);
    free->setVelocity({10, 0});
    damped->setVelocity({10, 0});
    damped->setLinearDamping(5);
    EXPECT_EQ(damped->linearDamping(), 5.0f);
    steps(10);
    EXPECT_NEAR(free->velocity().x, 10.0f, 1e-3f);
    EXPECT_LT(damped->velocity().x, 5.0f);
    EXPECT_GT(damped->velocity().x, 0.0f);
}

TEST_F(LiveChange, AnUnsimulatedBodyNeitherFallsNorIsSeenThenCarriesOn) {
    RigidBody* b = crate({0, 10});
    steps(1);
    b->setSimulated(false);
    const float held = y(b);
    steps(20);
    EXPECT_EQ(y(b), held);
    EXPECT_FALSE(world().linecast({-3, held}, {3, held}, ~0u, nullptr));
    b->setSimulated(true);
    EXPECT_TRUE(world().linecast({-3, held}, {3, held}, ~0u, nullptr));
    steps(10);
    EXPECT_LT(y(b), held - 0.1f);
}

TEST_F(LiveChange, ABodyAtRestSleepsAndWakesWhenAsked) {
    ground();
    RigidBody* b = crate({0, 1});
    steps(5);
    EXPECT_TRUE(b->isAwake());
    steps(150);  // three seconds on the ground
    EXPECT_FALSE(b->isAwake());
    b->wakeUp();
    EXPECT_TRUE(b->isAwake());
}

TEST_F(LiveChange, ColliderOffsetAndDensityReachTheBody) {
    RigidBody* b = crate({0, 0}, 0);
    auto* box = b->getComponent<BoxCollider>();
    steps(1);
    EXPECT_TRUE(box->overlapPoint({0, 0}));
    box->setOffset({3, 0});
    steps(1);
    EXPECT_FALSE(box->overlapPoint({0, 0}));
    EXPECT_TRUE(box->overlapPoint({3, 0}));
    RaycastHit hit;
    EXPECT_TRUE(world().linecast({3, 3}, {3, -3}, ~0u, &hit));
    box->setDensity(3);
    steps(1);
    EXPECT_NEAR(b->mass(), 3.0f, 1e-4f);
}

TEST_F(LiveChange, FrictionAndBouncinessDecideHowABoxMeetsTheGround) {
    ground();
    // Sliding along the ground: with no friction it keeps its speed, with much it stops.
    RigidBody* ice = crate({-10, 1});
    RigidBody* sand = crate({10, 1});
    steps(5);  // landed, in physics
    ice->getComponent<BoxCollider>()->setFriction(0);
    sand->getComponent<BoxCollider>()->setFriction(1);
    EXPECT_EQ(sand->getComponent<BoxCollider>()->friction(), 1.0f);
    ice->setVelocity({4, 0});
    sand->setVelocity({4, 0});
    steps(40);
    EXPECT_NEAR(ice->velocity().x, 4.0f, 0.05f);
    EXPECT_NEAR(sand->velocity().x, 0.0f, 0.05f);

    // Dropped: a bouncy box comes back up, a dead one stays down.
    RigidBody* ball = crate({-4, 4});
    RigidBody* brick = crate({4, 4});
    steps(1);
    ball->getComponent<BoxCollider>()->setBounciness(0.9f);
    float ballUp = 0, brickUp = 0;
    for (int i = 0; i < 60; ++i) {
        steps(1);
        ballUp = std::max(ballUp, ball->velocity().y);
        brickUp = std::max(brickUp, brick->velocity().y);
    }
    EXPECT_GT(ballUp, 3.0f);
    EXPECT_LT(brickUp, 0.5f);
}

}  // namespace
