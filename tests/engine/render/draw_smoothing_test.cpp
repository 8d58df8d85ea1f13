// Moving bodies are drawn between their last two physics steps, so motion does not freeze on
// the frames that fall between steps.
#include <gtest/gtest.h>

#include <cmath>

#include "draw_support.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/draw_system.h"
#include "engine/render/shape_renderer.h"
#include "support/test_engine.h"

using namespace draw_test;
using testing_support::testData;
using testing_support::TestEngine;
using Pose = eng::DrawSystem::StepPose;

TEST(Smoothing, APoseBetweenTwoStepsIsTheirBlend) {
    struct Case {
        const char* what;
        Pose a, b;
        float t;
        Pose expected;
    };
    // The quarter case by hand: x is 1 + (5 - 1) * 0.25 = 2, y is 1 + (-3 - 1) * 0.25 = 0,
    // rotation is 10 + 40 * 0.25 = 20. From 170 to -170 the short way is +20 degrees, so half of
    // it ends at 180.
    const Case cases[] = {
        {"start", {{0, 0}, 0}, {{2, -4}, 30}, 0, {{0, 0}, 0}},
        {"end", {{0, 0}, 0}, {{2, -4}, 30}, 1, {{2, -4}, 30}},
        {"a quarter", {{1, 1}, 10}, {{5, -3}, 50}, 0.25f, {{2, 0}, 20}},
        {"rotation the short way over 180", {{0, 0}, 170}, {{0, 0}, -170}, 0.5f, {{0, 0}, 180}},
        {"rotation the short way back", {{0, 0}, -170}, {{0, 0}, 170}, 0.25f, {{0, 0}, -175}},
    };
    for (const Case& c : cases) {
        const Pose p = eng::DrawSystem::between(c.a, c.b, c.t);
        EXPECT_NEAR(p.position.x, c.expected.position.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.position.y, c.expected.position.y, 1e-5f) << c.what;
        // Angles a full turn apart count as equal: a result of -180 against an expected 180 gives
        // -360 + 720 = 360, and the remainder is 0.
        EXPECT_NEAR(std::fmod(p.rotation - c.expected.rotation + 720.0f, 360.0f), 0, 1e-3f) << c.what;
    }
}

TEST(Smoothing, AFallingBodyIsDrawnBetweenItsLastTwoStepPoses) {
    TestEngine t{testData("engine/render/data")};
    addCamera(*t, {0, 0}, 8);
    eng::GameObject* ball = t->createObject("Ball");
    ball->transform().setPosition({0, 3, 0});
    ball->addComponent<eng::RigidBody>();
    ball->addComponent<eng::CircleCollider>(0.3f);
    ball->addComponent<eng::ShapeRenderer>()->shape = "circle";
    eng::DrawSystem* draw = eng::DrawSystem::of(*t);
    ASSERT_NE(draw, nullptr);
    // A frame is 5/6 of a 50 Hz step, so about one frame in six takes no step and the blend has to
    // carry the motion there.
    t->settings().headlessFrameTime = 1.0f / 60;
    draw->drawNow();  // the body is drawn once, and followed from here on

    eng::Vec2 before{}, last = ball->transform().position().xy();
    int checked = 0;
    for (int f = 0; f < 90; ++f) {
        t->runFrames(1);
        const int steps = t->time().fixedStepsThisFrame;
        ASSERT_LE(steps, 1) << "60 frames a second never take two 50 Hz steps";
        if (steps == 1) {
            // The old position is saved before it is overwritten. On a frame without a step both
            // stay as they are and only alpha moves.
            before = last;
            last = ball->transform().position().xy();
        }
        const float alpha = t->time().fixedAlpha;
        // Near alpha 1 the blend all but meets the last step, too close for the strict check
        // below; in the first frames the ball has hardly moved.
        if (f < 3 || alpha < 0.05f || alpha > 0.95f) continue;
        const eng::Vec2 drawn = draw->smoothing(*ball, alpha).apply(last);
        const eng::Vec2 expected = before + (last - before) * alpha;
        EXPECT_NEAR(drawn.x, expected.x, 1e-4f) << "frame " << f;
        EXPECT_NEAR(drawn.y, expected.y, 1e-4f) << "frame " << f;
        EXPECT_GT(drawn.y, last.y + 1e-4f) << "a falling ball is drawn above where the last step left it";
        ++checked;
    }
    // Without this count the test would pass even if every frame had been skipped.
    EXPECT_GT(checked, 20);
}

TEST(Smoothing, ABodyMovedByHandIsDrawnWhereItIs) {
    TestEngine t{testData("engine/render/data")};
    addCamera(*t, {0, 0}, 8);
    eng::GameObject* ball = t->createObject("Ball");
    ball->transform().setPosition({0, 3, 0});
    ball->addComponent<eng::RigidBody>();
    ball->addComponent<eng::CircleCollider>(0.3f);
    eng::DrawSystem* draw = eng::DrawSystem::of(*t);
    (void)draw->smoothing(*ball, 0.5f);
    // Ten frames of falling give the ball real step poses, so there is something to blend from
    // when it is moved.
    t->runFrames(10);
    ball->transform().setPosition({2, -1, 0});
    // A blend with the pose before the move would put x near 1, half way from 0 to 2.
    const eng::Vec2 drawn = draw->smoothing(*ball, 0.5f).apply({2, -1});
    EXPECT_NEAR(drawn.x, 2, 1e-5f);
    EXPECT_NEAR(drawn.y, -1, 1e-5f);
    // Still things are not moved at all.
    eng::GameObject* wall = t->createObject("Wall");
    const eng::Vec2 w = draw->smoothing(*wall, 0.5f).apply({1, 1});
    EXPECT_NEAR(w.x, 1, 1e-6f);
    EXPECT_NEAR(w.y, 1, 1e-6f);
}
