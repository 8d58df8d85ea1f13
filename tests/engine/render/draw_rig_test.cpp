/*
 * Checks that rigs and poses written as JSON turn into the right bones, transforms and pixels.
 * Most tests parse a rig, parse a clip against it, sample the clip at a time into one pose per
 * bone, and let poseRig turn those poses into transforms that are compared with known numbers. The
 * parsers report trouble through a list of warnings owned by the test, which is checked along with
 * the result. The last two tests run an engine on the test data instead, draw a frame, and measure
 * what share of a world rectangle has a given colour.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "draw_support.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"
#include "engine/render/draw_system.h"
#include "engine/render/rig.h"
#include "engine/render/rig_renderer.h"
#include "support/test_engine.h"

using namespace draw_test;
using eng::Json;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

// "t.json" is only a label here, since the text is passed in directly; it is the file name the
// warnings start with.
std::shared_ptr<const eng::Rig> parseRig(const char* text, std::vector<std::string>& warnings) {
    return eng::Rig::fromJson(Json::parse(text), "t.json", warnings);
}

// Tests index the bones by their order here: 0 is the body, 1 the arm, 2 the hat. The arm's offset
// of -0.25 is half its length of 0.5, so the capsule hangs from its joint and its tip lies at (0,
// -0.5) in the arm's own space.
const char* kArmRig = R"({ "bones": [
    { "name": "body", "pos": [0, 1], "shape": "box", "size": [0.4, 0.6] },
    { "name": "arm", "parent": "body", "pos": [0.2, 0.2], "rot": 0, "shape": "capsule", "size": [0.1, 0.5], "offset": [0, -0.25] },
    { "name": "hat", "parent": "body", "pos": [0, 0.4], "shape": "circle", "size": [0.3, 0.3], "hidden": true } ] })";

}  // namespace

TEST(Rigs, BonesComposeWithTheirParentsAndPosesEaseBetweenKeys) {
    std::vector<std::string> w;
    auto rig = parseRig(kArmRig, w);
    ASSERT_TRUE(rig);
    EXPECT_TRUE(w.empty());
    // Each key is a time followed by its values. A position key is added to the bone's rest
    // position: the body rests at y 1, so the key of 0.5 at one second puts it at 1.5.
    auto clip = eng::RigClip::fromJson(rig.get(), Json::parse(R"({ "bones": { "arm": { "rot": [[0, 0], [1, 90]] },
        "body": { "pos": [[0, 0, 0], [1, 0, 0.5]] } }, "show": ["hat"] })"),
                                       "t.json", "pose", w);
    EXPECT_TRUE(w.empty());
    std::vector<eng::BonePose> pose;
    std::vector<eng::gfx::Affine> m;
    struct Case {
        float t;
        float armDeg;
        // World height of the body's origin: the rest height of 1 plus the eased offset, so 1.25
        // halfway through.
        float bodyY;
    };
    // Eased: a quarter of the way in time is less than a quarter of the way in angle; held outside the keys.
    for (const Case& c : {Case{-1, 0, 1}, Case{0, 0, 1}, Case{0.5f, 45, 1.25f}, Case{1, 90, 1.5f}, Case{3, 90, 1.5f}}) {
        clip.sample(*rig, c.t, pose);
        eng::poseRig(*rig, pose, m);
        SCOPED_TRACE(c.t);
        EXPECT_NEAR(pose[1].rot, c.armDeg, 1e-3f);
        EXPECT_NEAR(m[0].apply({0, 0}).y, c.bodyY, 1e-4f);
        // The arm's joint rides on the body; its tip swings about the joint.
        eng::Vec2 joint = m[1].apply({0, 0}), tip = m[1].apply({0, -0.5f});
        // The body moves only up and down and never turns, so the joint's x stays at the arm's
        // rest offset of 0.2.
        EXPECT_NEAR(joint.x, 0.2f, 1e-4f);
        EXPECT_NEAR(joint.y, c.bodyY + 0.2f, 1e-4f);
        // Positive angles swing the hanging arm towards +x. At 90 degrees the sine is 1 and the
        // cosine 0, so the tip is at x 0.7 and level with the joint.
        const float rad = c.armDeg * eng::kDeg2Rad;
        EXPECT_NEAR(tip.x, 0.2f + 0.5f * std::sin(rad), 1e-4f);
        EXPECT_NEAR(tip.y, c.bodyY + 0.2f - 0.5f * std::cos(rad), 1e-4f);
        EXPECT_FALSE(pose[2].hidden);  // shown by this state
    }
    // Plain linear motion would give exactly 22.5 degrees here, so the strict comparison fails if
    // the easing is lost. The halfway case above cannot tell the two apart.
    clip.sample(*rig, 0.25f, pose);
    EXPECT_LT(pose[1].rot, 22.5f);
    // `pose` still holds the shown hat from the sample before, so an empty clip has to write the
    // rig's own hidden flag back and not just leave the entry alone.
    eng::RigClip{}.sample(*rig, 0, pose);
    EXPECT_TRUE(pose[2].hidden);
}

TEST(Rigs, TheStickFormReadsLimbsNamedColoursAndAbsoluteAngles) {
    std::vector<std::string> w;
    auto rig = parseRig(R"({ "bones": [
        { "name": "hip", "parent": "", "position": [0, 0.45], "angle": 90, "length": 0 },
        { "name": "body", "parent": "hip", "position": [0, 0], "angle": 0, "length": 0.32 },
        { "name": "head", "parent": "body", "position": [0.32, 0], "length": 0.16, "shape": "circle", "radius": 0.12 },
        { "name": "armFront", "parent": "body", "position": [0.28, 0], "angle": 160, "length": 0.24 },
        { "name": "armBack", "parent": "body", "position": [0.28, 0], "angle": 200, "length": 0.24 } ],
        "colors": { "head": [1, 0.8, 0.6, 1], "default": [0.1, 0.2, 0.3, 1] } })",
                        w);
    ASSERT_TRUE(rig);
    // The message after << is evaluated only when the check fails, which is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(w.empty()) << w.front();
    const auto& head = rig->bones[static_cast<size_t>(rig->find("head"))];
    EXPECT_EQ(head.shape, "circle");
    // The stick form gives a radius; the size is the full width and height, so 0.12 becomes 0.24.
    EXPECT_EQ(head.size, (eng::Vec2{0.24f, 0.24f}));
    EXPECT_EQ(head.color, (eng::Color{1, 0.8f, 0.6f, 1}));
    const auto& arm = rig->bones[static_cast<size_t>(rig->find("armFront"))];
    EXPECT_EQ(arm.shape, "capsule");
    // The arm has no entry of its own under "colors" and takes the "default" one. Its capsule
    // shape is not written in the JSON either.
    EXPECT_EQ(arm.color, (eng::Color{0.1f, 0.2f, 0.3f, 1}));
    EXPECT_EQ(rig->bones[0].shape, "none");  // a zero-length joint draws nothing
    // Back limbs go behind the body, front ones in front of it.
    auto at = [&](const char* n) {
        // Place of a bone in the drawing order; a larger number is drawn later and so covers the
        // earlier ones.
        return std::find(rig->drawOrder.begin(), rig->drawOrder.end(), rig->find(n)) - rig->drawOrder.begin();
    };
    EXPECT_LT(at("armBack"), at("body"));
    EXPECT_GT(at("armFront"), at("head"));

    // Keys give the angle itself; a bone first named later starts from its rest angle.
    auto clip = eng::RigClip::fromJson(rig.get(), Json::parse(R"({ "keys": [
        { "time": 0, "angles": { "body": 0 } }, { "time": 0.6, "angles": { "body": -30, "armFront": 100 } } ] })"),
                                       "t.json", "pose", w);
    EXPECT_TRUE(w.empty()) << w.front();
    std::vector<eng::BonePose> pose;
    clip.sample(*rig, 0, pose);
    // The first key does not name this arm, so it stands at its rest angle of 160. A sampled rot
    // is the difference from rest, hence 0.
    EXPECT_NEAR(pose[static_cast<size_t>(rig->find("armFront"))].rot, 0, 1e-4f);
    clip.sample(*rig, 0.6f, pose);
    // The key's absolute angle of 100 less the rest angle of 160 leaves -60.
    EXPECT_NEAR(pose[static_cast<size_t>(rig->find("armFront"))].rot, 100 - 160, 1e-4f);
    EXPECT_NEAR(pose[static_cast<size_t>(rig->find("body"))].rot, -30, 1e-4f);
}

TEST(Rigs, ObjectPosesScaleMoveAndTintTheWholeDrawing) {
    std::vector<std::string> w;
    // These clips name no bones, only the object as a whole, so they are parsed without a rig.
    auto hold = eng::RigClip::fromJson(
        nullptr, Json::parse(R"({ "keys": [ { "time": 0, "scale": [1.15, 1.0], "tint": [1.0, 0.9, 0.5, 1] } ] })"),
        "t.json", "pose", w);
    auto shake = eng::RigClip::fromJson(
        nullptr,
        Json::parse(R"({ "keys": [ { "time": 0, "offset": [0, 0] }, { "time": 0.1, "offset": [0.06, 0] } ] })"),
        "t.json", "pose", w);
    EXPECT_TRUE(w.empty());
    EXPECT_TRUE(hold.movesObject());
    // Five seconds is far past the only key, whose values are held.
    auto p = hold.sampleObject(5);
    EXPECT_EQ(p.scale, (eng::Vec2{1.15f, 1.0f}));
    EXPECT_EQ(p.tint, (eng::Color{1, 0.9f, 0.5f, 1}));
    EXPECT_NEAR(shake.sampleObject(0.05f).offset.x, 0.03f, 1e-4f);
    EXPECT_FALSE(eng::RigClip{}.movesObject());
}

TEST(Rigs, BadBonesAndPosesAreReportedAndLeftOutWithoutStoppingTheRest) {
    std::vector<std::string> w;
    auto rig = parseRig(R"({ "bones": [
        { "name": "a", "shape": "circle", "size": [0.2, 0.2] },
        { "shape": "box" },
        { "name": "b", "parent": "nobody", "shape": "triangle", "size": "big" },
        { "name": "a", "shape": "box" },
        { "name": "c", "parent": "a", "colour": [1, 0, 0] } ] })",
                        w);
    ASSERT_TRUE(rig);
    EXPECT_EQ(rig->bones.size(), 3u);  // a, b, c
    // Index 1 is "b", because the nameless entry before it was dropped. Its unknown parent leaves
    // it a root, marked by -1.
    EXPECT_EQ(rig->bones[1].parent, -1);
    EXPECT_GE(w.size(), 5u);  // nameless, unknown parent, bad shape, bad size, second "a", unknown field
    w.clear();
    auto clip = eng::RigClip::fromJson(
        rig.get(), Json::parse(R"({ "bones": { "zz": { "rot": 3 }, "a": { "rot": "x", "spin": 1 } }, "hide": [7] })"),
        "t.json", "pose", w);
    // One warning for each fault: the unknown bone "zz", the text given as "rot", the unknown
    // field "spin", and the number in "hide".
    EXPECT_EQ(w.size(), 4u);
    std::vector<eng::BonePose> pose;
    clip.sample(*rig, 0, pose);
    // The pose has one entry per bone of the rig, whatever the clip names.
    EXPECT_EQ(pose.size(), 3u);
    // A bad bone costs only that bone or field, but "bones" that is not a list gives no rig at
    // all.
    EXPECT_FALSE(eng::Rig::fromJson(Json::parse(R"({ "bones": 3 })"), "t.json", w));
}

TEST(Rigs, EveryWarningNamesTheFileAndTheFieldAndNoValueGoesNonFinite) {
    struct Case {
        const char* rig;
        const char* pose;
        const char* says;
    };
    // 1e39 is a valid JSON number and fits a double, but it is beyond the largest float (about
    // 3.4e38) and would turn infinite when narrowed.
    const Case cases[] = {
        {R"({ "bones": [ { "name": "a", "size": [1e39, 1] } ] })", "null",
         "t.json: rig.bones[0].size[0]: expected a finite number"},
        {R"({ "bones": [ { "name": "a", "rot": -1e39 } ] })", "null",
         "t.json: rig.bones[0].rot: expected a finite number"},
        {R"({ "outlineWidth": 1e300, "bones": [] })", "null", "t.json: rig.outlineWidth"},
        {R"({ "bones": [ { "name": "a", "shape": "blob" } ] })", "null",
         "t.json: rig.bones[0].shape: unknown value 'blob'"},
        {R"({ "bones": [ { "name": "a" } ] })", R"({ "bones": { "a": { "rot": [[1e39, 3], [0, 1]] } } })",
         "t.json: states[2].pose.bones.a.rot[0][0]: expected a finite number"},
        {R"({ "bones": [ { "name": "a" } ] })", R"({ "tint": [1e39, 1, 1] })", "t.json: states[2].pose.tint[0]"},
        {R"({ "bones": [ { "name": "a" } ] })", R"({ "keys": [ { "time": 1e39, "angles": { "a": 3 } } ] })",
         "t.json: states[2].pose.keys[0].time: expected a finite number"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> w;
        auto rig = eng::Rig::fromJson(Json::parse(c.rig), "t.json", w);
        ASSERT_TRUE(rig) << c.rig;
        auto clip = eng::RigClip::fromJson(rig.get(), Json::parse(c.pose), "t.json", "states[2].pose", w);
        ASSERT_FALSE(w.empty()) << c.rig << " " << c.pose;
        // rfind with position 0 can match only at the start, so this asks whether the first
        // warning begins with the expected text.
        EXPECT_EQ(w.front().rfind(c.says, 0), 0u) << w.front();
        // What was left in place poses to finite transforms.
        std::vector<eng::BonePose> pose;
        std::vector<eng::gfx::Affine> m;
        clip.sample(*rig, 0.5f, pose);
        eng::poseRig(*rig, pose, m);
        // The rig of the outlineWidth case has no bones, so this loop checks nothing there.
        for (const auto& b : rig->bones) EXPECT_TRUE(std::isfinite(b.size.x) && std::isfinite(b.rot)) << c.rig;
        for (const auto& a : m) EXPECT_TRUE(std::isfinite(a.apply({1, 1}).x)) << c.pose;
        const auto o = clip.sampleObject(0.5f);
        EXPECT_TRUE(std::isfinite(o.tint.r) && std::isfinite(o.scale.x)) << c.pose;
    }
}

TEST(Rigs, TheHeroIsDrawnInTheAnimatorsStateAndChangesPoseWithIt) {
    TestEngine t{testData("engine/render/data")};
    const eng::Vec2 cam{0, 0.7f};
    const float ortho = 1.2f;  // close up: the hero fills the view
    addCamera(*t, cam, ortho);
    eng::GameObject* hero = t->createObject("Hero");
    auto* anim = hero->addComponent<eng::Animator>();
    anim->controller = "Anim/Hero";
    auto* rr = hero->addComponent<eng::RigRenderer>();
    // With no blending the new state's pose applies in full at once, so a single frame after
    // play() is enough below.
    rr->blendTime = 0;
    t->runFrames(2);
    const eng::Rig* rig = rr->currentRig();
    ASSERT_TRUE(rig);
    auto* draw = eng::DrawSystem::of(*t);
    const int arm = rig->find("armFront");
    // Blue is bounded on both sides: white would pass the lower limits but fails the upper one.
    auto skin = [](eng::gfx::Pixel p) {
        return eng::gfx::pixelR(p) > 200 && eng::gfx::pixelG(p) > 150 && eng::gfx::pixelB(p) > 100 &&
               eng::gfx::pixelB(p) < 200;
    };
    // The front hand, where the pose of each state puts it, is drawn in skin colour.
    auto handRect = [&] {
        // Reads the pose at the engine's present time, so the result belongs to the frame last
        // run. The idle rectangle must therefore be taken before play() and kept for the last
        // check.
        std::vector<eng::gfx::Affine> bones;
        EXPECT_TRUE(rr->currentPose(t->time().time, bones));
        eng::Vec2 hand = bones[static_cast<size_t>(arm)].apply({0, -0.24f});
        return worldRect(hand - eng::Vec2{0.02f, 0.02f}, hand + eng::Vec2{0.02f, 0.02f}, cam, ortho, 720, 1280);
    };
    draw->drawNow();
    draw->saveCapture(captureDir() / "hero_idle.png");
    const eng::gfx::Surface idle = draw->surface();
    const auto idleHand = handRect();
    EXPECT_GT(fraction(idle, idleHand, skin), 0.9);
    // The blue shirt is above the belt, beside the hanging arm.
    auto shirt = worldRect({0.0f, 0.55f}, {0.12f, 0.7f}, cam, ortho, 720, 1280);
    EXPECT_GT(fraction(idle, shirt, [](auto p) { return eng::gfx::pixelB(p) > eng::gfx::pixelR(p) + 60; }), 0.9);

    // Cheering lifts the arm beside the head: the hand is up there now, and gone from the hip.
    anim->play("win");
    t->runFrames(1);
    draw->drawNow();
    draw->saveCapture(captureDir() / "hero_win.png");
    const auto winHand = handRect();
    // Pixel rows count downwards, so a smaller y is higher on the screen.
    EXPECT_LT(winHand.y, idleHand.y - 60);
    EXPECT_GT(fraction(draw->surface(), winHand, skin), 0.9);
    EXPECT_LT(fraction(draw->surface(), idleHand, skin), 0.5);
}

TEST(Rigs, APlainRendererUnderARiggedAnimatorDrawsTheRigNotABox) {
    TestEngine t{testData("engine/render/data")};
    addCamera(*t, {0, 0.5f}, 1.0f);
    eng::GameObject* p = t->createObject("Princess");
    p->addComponent<eng::Animator>()->controller = "Anim/StickPrincess";
    auto* r = p->addComponent<eng::Renderer>();
    // Together with the offset this covers x from -0.3 to 0.3 and y from 0 to 1, the same
    // rectangle that is measured below; a plain box would fill it with green.
    r->size = {0.6f, 1.0f};
    r->offset = {0, 0.5f};
    r->color = {0, 1, 0, 1};  // a box would be bright green
    t->runFrames(2);
    auto* draw = eng::DrawSystem::of(*t);
    draw->drawNow();
    draw->saveCapture(captureDir() / "princess.png");
    auto box = worldRect({-0.3f, 0}, {0.3f, 1.0f}, {0, 0.5f}, 1.0f, 720, 1280);
    EXPECT_LT(fraction(draw->surface(), box, [](auto px) { return near(px, {0, 1, 0, 1}, 60); }), 0.01);
    // The gown's pink is there.
    EXPECT_GT(fraction(draw->surface(), box,
                       [](auto px) {
                           // Green must stay low while red and blue are high, which keeps white
                           // and skin-like light colours from counting as pink.
                           return eng::gfx::pixelR(px) > 200 && eng::gfx::pixelB(px) > 140 &&
                                  eng::gfx::pixelG(px) < 150;
                       }),
              0.05);
}
