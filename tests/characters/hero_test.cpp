// The hero in the real frame loop: waiting, walking, hopping stones, turning, winning, dying.
#include <cmath>
#include <vector>

#include "characters/Hero1.h"
#include "characters/PrincessControl.h"
#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_system.h"
#include "engine/content/resources.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/rig.h"
#include "engine/render/rig_renderer.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;
using State = GameController::StateGame;

// Every test gets its own running Play on level 20. The h and anim pointers are borrowed from the
// engine inside p, so they are good only until the next SetUp. Tests that loop over cases call
// SetUp again at the top of each round, which swaps the whole level and refreshes both pointers.
class Hero : public ::testing::Test {
protected:
    void SetUp() override {
        // Assigning the new Play straight into p would build it while the old one was still alive,
        // because the old one is destroyed only after the right-hand side is complete. This
        // matters when a test body calls SetUp a second time.
        p.reset();  // one engine at a time
        p = std::make_unique<Play>(Options{.level = 20, .layers = {"pins/data", "characters/data/hero"}});
        p->start();
        h = p->hero();
        ASSERT_NE(h, nullptr);
        anim = h->allAnim;
        ASSERT_NE(anim, nullptr);
    }
    // A still box; a trigger unless solid is asked for.
    eng::GameObject* box(const char* name, Vec2 at, Vec2 size, const char* tag = "Untagged", int layer = 0,
                         bool trigger = true) {
        eng::GameObject* o = p->e().createObject(name);
        o->tag = tag;
        o->layer = layer;
        o->transform().setPosition({at.x, at.y, 0});
        eng::ColliderDef d;
        d.isTrigger = trigger;
        o->addComponent<eng::BoxCollider>(size, d);
        return o;
    }
    float x() { return pos(&h->gameObject()).x; }
    // The scale's x doubles as his direction: at +1 he walks toward -x, at -1 toward +x.
    float facing() { return h->transform().localScale().x; }
    Vec2 velocity() { return h->ri2d->velocity(); }
    // This is a running total of the one-shots the null backend has recorded, so a test that cares
    // about one moment takes a count beforehand and compares.
    int sounds(const char* clip) {
        int n = 0;
        for (auto& s : eng::AudioSystem::current()->nullBackend()->ofKind(eng::AudioNotice::Kind::OneShot))
            n += s.clip == clip;
        return n;
    }
    std::unique_ptr<Play> p;
    HeroController* h = nullptr;
    eng::Animator* anim = nullptr;
};

TEST_F(Hero, WaitsForTimeMoveThenWalksTowardHisFacing) {
    const float x0 = x();
    p->seconds(1.0f);
    EXPECT_NEAR(x(), x0, 1e-3f) << "no walking before isRun";
    h->isRun = true;
    int frames = 0;
    // The predicate also counts frames, so the timing below relies on it being called once per
    // frame. He counts as walking once x has dropped by more than 0.0001.
    ASSERT_TRUE(p->runUntil(
        [&] {
            ++frames;
            return x() < x0 - 1e-4f;
        },
        3.0f));
    // The wait is measured from the moment isRun was set: the idle second before it must not
    // shorten the 1.5 seconds. Two and a half frames of slack cover the frame in which the
    // movement first shows.
    EXPECT_NEAR(frames * p->dt(), 1.5f, 2.5f * p->dt());
    EXPECT_TRUE(anim->getBool("isMove"));
    const float x1 = x();
    p->seconds(1.0f);
    EXPECT_NEAR(x1 - x(), 1.0f, 0.03f) << "one unit per second toward -x at scale +1";
}

TEST_F(Hero, AMapThatHoldsTheHeroKeepsHimStill) {
    // Despite its name, setting this flag is what holds him: the run lasts twice the usual 1.5
    // second wait and he still does not move.
    MapController::Instance->isHeroMove = true;
    const float x0 = x();
    h->isRun = true;
    p->seconds(3.0f);
    EXPECT_NEAR(x(), x0, 1e-3f);
    EXPECT_FALSE(anim->getBool("isMove"));
}

TEST_F(Hero, AnOddSpawnScaleWalksTowardPlusXUntilAGroundContactTurnsHim) {
    // 0.5 is positive, yet he walks toward +x as he would at -1, so the direction does not follow
    // the sign of the scale.
    h->transform().setLocalScale({0.5f, 1, 1});
    h->timeMove = 0;
    h->isRun = true;
    const float x0 = x();
    p->frames(1);
    EXPECT_GT(x(), x0);
    // With neither an active chest nor a princess the ground turns him toward nothing.
    p->seconds(0.5f);
    EXPECT_FLOAT_EQ(facing(), 0.5f);
}

// He turns while isRun is still false, so facing is settled by the ground contact and not by
// walking.
TEST_F(Hero, GroundContactTurnsHimTowardTheChestOrElseThePrincess) {
    // The box is called Crate, not chest, and is found through MapController's pointer, so the
    // turn does not depend on the object's name.
    eng::GameObject* chest = box("Crate", {2.5f, 0}, {0.3f, 0.3f});
    MapController::Instance->chest = chest;
    p->frames(3);
    EXPECT_FLOAT_EQ(facing(), -1.0f) << "chest to his right";
    // MapController still points at the chest, but an inactive one no longer counts, and the turn
    // falls through to the princess.
    chest->setActive(false);
    eng::GameObject* princess = box("Princess", {-2.5f, 3}, {0.3f, 0.3f}, "Princess");
    princess->addComponent<PrincessControl>();
    p->frames(3);
    EXPECT_FLOAT_EQ(facing(), 1.0f) << "princess to his left";
}

TEST_F(Hero, HopsAStoneOncePerCooldownPushedBackAgainstHisWalk) {
    // A stone too tall to clear: he keeps touching it and hops again only after each cooldown.
    box("Rock", {0.4f, -2.0f}, {0.4f, 2.0f}, "Stone", 0, false);
    h->timeMove = 0;
    h->isRun = true;
    std::vector<double> jumps;
    float last = h->timeJupm;
    for (int i = 0; i < static_cast<int>(5.0f / p->dt()); ++i) {
        p->frames(1);
        // The cooldown counts down in timeJupm, so a rise of more than 1 between two frames can
        // only be a fresh hop reloading it. Comparing with the previous frame catches each hop
        // once.
        if (h->timeJupm > last + 1.0f) {
            jumps.push_back(p->e().time().time);
            if (jumps.size() == 1) {
                // Walking left, the hop pushes right.
                EXPECT_NEAR(velocity().x, 0.5f, 1e-4f);
                EXPECT_NEAR(velocity().y, 4.0f, 1e-4f);
            }
        }
        last = h->timeJupm;
    }
    // Without at least two hops the spacing loop below would have nothing to compare and would
    // pass on its own.
    ASSERT_GE(jumps.size(), 2u);
    for (size_t i = 1; i < jumps.size(); ++i) EXPECT_GE(jumps[i] - jumps[i - 1], 1.5 - 1e-3);
}

TEST_F(Hero, APushAgainstHisWalkSlowsHimButNeverHoldsHim) {
    // Water pressing on him the way he walks from, harder than his pace.
    h->timeMove = 0;
    h->isRun = true;
    p->frames(1);
    // His direction is read after one frame, so that a turn made on the first ground contact is
    // already in the scale.
    const float walk = facing() == 1.0f ? -1.0f : 1.0f;
    const float start = x();
    for (int i = 0; i < static_cast<int>(3.0f / p->dt()); ++i) {
        // A force acts for a step and is then gone, so a steady push has to be added again before
        // each frame.
        h->ri2d->addForce({-walk * 3.0f, 0});
        p->frames(1);
    }
    // Multiplying by walk makes progress positive along his walk whichever way he faces; a
    // negative value would mean he was driven backward. Unpushed, he would cover about 3.0 units
    // in this time, which gives the upper bound.
    const float progress = (x() - start) * walk;
    EXPECT_GT(progress, 0.75f) << "near a third of his pace or more over three seconds";
    EXPECT_LT(progress, 3.0f * 1.0f + 0.05f);
}

TEST_F(Hero, AWaitingHeroTouchingAStoneDoesNotJump) {
    // A stone leaning on him while the pins still hold him: no hop until he is told to go.
    box("Rock", {0.4f, -2.0f}, {0.4f, 2.0f}, "Stone", 0, false);
    // The pebble is placed relative to where he stands, so that it touches him without his having
    // to walk.
    box("Pebble", {x() + 0.3f, -2.85f}, {0.3f, 0.3f}, "Stone", 0, false);
    ASSERT_FALSE(h->isRun);
    p->seconds(2.0f);
    EXPECT_FALSE(anim->getBool("jump"));
    // A hop would have loaded the cooldown above zero and given him about 4 units per second
    // upward, so this check and the next one rule out a hop that the animator flag alone might
    // miss.
    EXPECT_LE(h->timeJupm, 0.0f);
    EXPECT_LT(velocity().y, 1.0f);
    // Told to go, the same touch makes him hop: the waiting was what held him.
    h->timeMove = 0;
    h->isRun = true;
    EXPECT_TRUE(p->runUntil([&] { return h->timeJupm > 0; }, 2.0f));
}

// Each runUntil starts where the one before it stopped, so the four waits check the order as well:
// jump goes on, jump goes off, jump2 goes on, jump2 goes off.
TEST_F(Hero, TheJumpAnimationEventsEndTheTakeOffAndStartTheAirPhase) {
    box("Pebble", {0.6f, -2.85f}, {0.3f, 0.3f}, "Stone", 0, false);
    h->timeMove = 0;
    h->isRun = true;
    ASSERT_TRUE(p->runUntil([&] { return anim->getBool("jump"); }, 3.0f));
    EXPECT_TRUE(p->runUntil([&] { return !anim->getBool("jump"); }, 1.0f)) << "OffJump1";
    EXPECT_TRUE(p->runUntil([&] { return anim->getBool("jump2"); }, 1.0f)) << "SetJump2";
    EXPECT_TRUE(p->runUntil([&] { return !anim->getBool("jump2"); }, 2.0f)) << "a landing ends the air phase";
}

TEST_F(Hero, GoldWinsWithoutStoppingHim) {
    h->gameObject().transform().setPosition({-1.0f, 1.0f, 0});
    // The box carries the default tag, so it is the name gold that makes it a goal. The hero
    // starts 2 units above it and meets it in mid-fall.
    box("gold", {-1.0f, -1.0f}, {0.6f, 0.6f});
    ASSERT_TRUE(p->runUntil([] { return GameController::stateGame == State::Win; }, 2.0f));
    EXPECT_LT(velocity().y, -1.0f) << "still falling";
    EXPECT_TRUE(GameController::Instance->isWin);
    EXPECT_EQ(anim->getInteger("TypeStatus"), 1);
    EXPECT_EQ(sounds("audio/herowin"), 1);
}

// The chest is recognised by its name and the princess by her tag, which is why the second box can
// be called Her. Unlike gold, both stop him in mid-fall.
TEST_F(Hero, TheChestOrThePrincessWinsWithHisVelocityZeroed) {
    for (const char* which : {"chest", "princess"}) {
        SCOPED_TRACE(which);
        // The second round needs a level that is not already won, so the whole Play is rebuilt.
        SetUp();
        h->gameObject().transform().setPosition({-1.0f, 1.0f, 0});
        if (std::string(which) == "chest")
            box("chest", {-1.0f, -1.0f}, {0.6f, 0.6f});
        else
            box("Her", {-1.0f, -1.0f}, {0.6f, 0.6f}, "Princess");
        ASSERT_TRUE(p->runUntil([] { return GameController::stateGame == State::Win; }, 2.0f));
        EXPECT_FLOAT_EQ(velocity().x, 0.0f);
        EXPECT_FLOAT_EQ(velocity().y, 0.0f);
    }
}

TEST_F(Hero, AfterAWinHeNeitherWalksNorHops) {
    box("gold", {0.9f, -2.7f}, {0.3f, 0.3f});
    h->timeMove = 0;
    // isRun stays true and the wait is zero for the rest of the test, so only the win can be what
    // stops him.
    h->isRun = true;
    ASSERT_TRUE(p->runUntil([] { return GameController::stateGame == State::Win; }, 2.0f));
    const float x0 = x();
    p->seconds(1.0f);
    EXPECT_NEAR(x(), x0, 1e-3f);
    EXPECT_FALSE(anim->getBool("isMove"));
    EXPECT_FALSE(anim->getBool("jump"));
}

// One touch and its expected result. Lava is told by its layer, 8, with the default tag; the other
// hazards are told by their tag on layer 0.
struct DeathCase {
    const char* what;
    const char* tag;
    int layer;
    bool wonFlag;  // the controller's isWin already set
    State state;   // the level state before the touch
    bool dies;
};
// Each hazard has a row where it kills and a row where a decided level spares him. The decided
// rows are split between Win and Lose, so a new hazard needs its own pair.
const DeathCase kDeaths[] = {
    {"lava", "Untagged", 8, false, State::Begin, true},
    {"falling stone", "StoneDrop", 0, false, State::Begin, true},
    {"attack box", "BoxEneAtk", 0, false, State::Begin, true},
    {"gas", "Gas", 0, false, State::Begin, true},
    // Gas spares a hero who has reached his goal; the others look at the level state only.
    {"gas after the goal", "Gas", 0, true, State::Begin, false},
    {"lava after the goal", "Untagged", 8, true, State::Begin, true},
    {"lava in a won level", "Untagged", 8, true, State::Win, false},
    {"falling stone in a won level", "StoneDrop", 0, true, State::Win, false},
    {"attack box in a lost level", "BoxEneAtk", 0, false, State::Lose, false},
    {"gas in a lost level", "Gas", 0, false, State::Lose, false},
};

TEST_F(Hero, LethalTouchesKillBeforeTheLevelIsDecided) {
    for (const DeathCase& c : kDeaths) {
        SCOPED_TRACE(c.what);
        SetUp();
        // Both values are set after SetUp, which starts a new level, and before the hazard exists,
        // so the touch already meets the state under test.
        GameController::Instance->isWin = c.wonFlag;
        GameController::stateGame = c.state;
        const int dieSounds = sounds("audio/heroDie");
        // The box sits 0.4 above his position so that it overlaps his body from the start; three
        // frames are enough for the contact to be reported.
        box("Hazard", pos(&h->gameObject()) + Vec2{0, 0.4f}, {0.3f, 0.3f}, c.tag, c.layer);
        p->frames(3);
        EXPECT_EQ(h->isDie, c.dies);
        EXPECT_EQ(anim->getBool("isDie"), c.dies);
        EXPECT_EQ(sounds("audio/heroDie"), dieSounds + (c.dies ? 1 : 0));
        // Death turns the level to Lose; a harmless touch must leave the state as the row set it.
        // Lava in a won level, for example, still reads Win.
        EXPECT_EQ(GameController::stateGame, c.dies ? State::Lose : c.state);
    }
}

TEST_F(Hero, ADeadHeroStaysDead) {
    box("Lava", pos(&h->gameObject()) + Vec2{0, 0.4f}, {0.3f, 0.3f}, "Untagged", 8);
    // He is free to walk at once, so standing still afterwards comes from his death and not from
    // the wait.
    h->isRun = true;
    h->timeMove = 0;
    p->frames(3);
    ASSERT_TRUE(h->isDie);
    const float x0 = x();
    // The gold is laid on the body only after the death is confirmed; in the other order he might
    // win first.
    box("gold", pos(&h->gameObject()) + Vec2{0, 0.4f}, {0.3f, 0.3f});
    p->seconds(1.0f);
    EXPECT_NEAR(x(), x0, 1e-3f);
    EXPECT_FALSE(GameController::Instance->isWin);
    EXPECT_EQ(GameController::stateGame, State::Lose);
}

TEST_F(Hero, AGoalAfterALossShowsHisWinButTheLevelStaysLost) {
    GameController::stateGame = State::Lose;  // the princess died, say
    // isWin and stateGame part ways here: the goal sets isWin and his win pose, but a level
    // already at Lose keeps its state and plays no win sound.
    const int winSounds = sounds("audio/herowin");
    box("gold", pos(&h->gameObject()) + Vec2{0, 0.4f}, {0.3f, 0.3f});
    p->frames(3);
    EXPECT_FALSE(h->isDie);
    EXPECT_EQ(anim->getInteger("TypeStatus"), 1);
    EXPECT_TRUE(GameController::Instance->isWin);
    EXPECT_EQ(GameController::stateGame, State::Lose);
    EXPECT_EQ(sounds("audio/herowin"), winSounds);
}

TEST_F(Hero, TheSpaceBarLiftsHimForOnePhysicsStepEvenWhenDead) {
    for (bool dead : {false, true}) {
        SCOPED_TRACE(dead ? "dead" : "alive");
        SetUp();
        h->isDie = dead;
        // Half a second lets him settle on the ground, so the speed read later comes from the jump
        // and not from a fall.
        p->seconds(0.5f);  // standing
        p->input().keyDown("space");
        p->frames(1);
        p->input().keyUp("space");
        p->frames(3);
        // 150 units of force on a body of mass 1 for one 0.02 s step: about 3 units per second up.
        EXPECT_GT(velocity().y, 2.0f);
        // A second step of the same force would add another 3 units per second, so this bound
        // shows it acted once. Gravity over the following frames keeps the reading below the full
        // 3.
        EXPECT_LT(velocity().y, 3.0f);
    }
}

}  // namespace

namespace {
using namespace pin_play;

// The extra hero1 layer is what puts a Hero1 in the hero's place, and the cast proves it before
// anything else is compared.
TEST(Hero1Variant, BehavesLikeTheHero) {
    Play p({.level = 20, .layers = {"pins/data", "characters/data/hero", "characters/data/hero1"}});
    p.start();
    HeroController* h = p.hero();
    ASSERT_NE(dynamic_cast<Hero1*>(h), nullptr);
    EXPECT_FLOAT_EQ(h->timeMove, 1.5f);
    eng::GameObject* gold = p.e().createObject("gold");
    gold->transform().setPosition({0.2f, -2.6f, 0});
    eng::ColliderDef d;
    d.isTrigger = true;
    gold->addComponent<eng::BoxCollider>(eng::Vec2{0.3f, 0.3f}, d);
    h->isRun = true;
    // 1.4 seconds ends just short of the 1.5 second wait, so he must still be at his starting x.
    p.seconds(1.4f);
    EXPECT_NEAR(pos(&h->gameObject()).x, 1.5f, 1e-3f);
    // The gold's right edge is at x = 0.35, at most 1.15 units from his start, so at one unit per
    // second three seconds leave ample room.
    EXPECT_TRUE(p.runUntil([] { return GameController::stateGame == GameController::StateGame::Win; }, 3.0f));
}

}  // namespace

namespace {
using namespace pin_play;

TEST(HeroTemplate, ItsRigAndEveryPoseReadWithoutAWarning) {
    std::string err;
    auto json = eng::Resources::readJsonFile(testing_support::gameContent() / "Anim/Hero.json", err);
    ASSERT_TRUE(json) << err;
    auto ctrl = eng::AnimatorController::fromJson(*json, "Anim/Hero", "Anim/Hero.json", err);
    ASSERT_TRUE(ctrl) << err;
    std::vector<std::string> warnings;
    auto rig = eng::Rig::fromJson(ctrl->rig(), "Anim/Hero.json", warnings);
    ASSERT_TRUE(rig);
    // Each state's pose is parsed against the same rig and adds to the same list, so one check
    // afterwards covers the rig and all the poses.
    for (const auto& s : ctrl->states()) eng::RigClip::fromJson(rig.get(), s.pose, "Anim/Hero.json", s.name, warnings);
    // The message is evaluated only when the check fails, so front() is never called on an empty
    // list.
    EXPECT_TRUE(warnings.empty()) << warnings.front();
    for (const char* p : {"TypeStatus", "isMove", "jump", "jump2", "isDie"}) EXPECT_GE(ctrl->parameterIndex(p), 0) << p;
    // The jump calls both events, the take-off's end before the air phase.
    const auto& jump = ctrl->states()[static_cast<size_t>(ctrl->stateIndex("jump"))];
    // This has to be fatal, since the next two lines index both events.
    ASSERT_EQ(jump.events.size(), 2u);
    EXPECT_EQ(jump.events[0].op, "OffJump1");
    EXPECT_EQ(jump.events[1].op, "SetJump2");
}

TEST(HeroTemplate, TheModelIsDrawnFromItsRig) {
    Play p({.level = 20, .layers = {"pins/data", "characters/data/hero"}});
    p.start();
    auto* rig = dynamic_cast<eng::RigRenderer*>(p.hero()->skeMecamin);
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->currentRig(), nullptr);
    std::vector<eng::gfx::Affine> bones;
    EXPECT_TRUE(rig->currentPose(p.e().time().time, bones));
    // The pose must hold one transform for each bone of the rig.
    EXPECT_EQ(bones.size(), rig->currentRig()->bones.size());
    eng::DrawSystem::of(p.e())->drawNow();
    EXPECT_GE(eng::DrawSystem::of(p.e())->framesDrawn(), 1);
}

}  // namespace
