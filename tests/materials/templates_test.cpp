// The game's material and character templates and animation controllers: they build without a
// complaint, carry the names, tags, layers and components the rules recognise them by, and the
// enemy's attack animation reaches the operations that switch its attack box.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "characters/Enemy1.h"
#include "characters/PrincessControl.h"
#include "characters/SetkeyEnemy.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/collider.h"
#include "engine/render/rig.h"
#include "materials/ChestControl.h"
#include "materials/DestroyObject.h"
#include "materials/GasControl.h"
#include "materials/GoldCollison.h"
#include "materials/StoneDrop.h"
#include "materials/WaterCollison.h"
#include "support/test_engine.h"

namespace {

using testing_support::TestEngine;

// Warnings and errors logged while alive.
class Complaints {
public:
    // The sink's lambda holds this object's address, so a Complaints must stay where it was built
    // until its destructor has removed the sink.
    Complaints() {
        id_ = eng::log::addSink([this](eng::LogLevel l, const std::string& m) {
            // The comparison relies on the log levels being ordered by severity, with Warning and
            // everything above it kept.
            if (l >= eng::LogLevel::Warning) lines.push_back(m);
        });
    }
    // Removing the sink in the destructor body comes before the members are destroyed, so no later
    // message can be written into a dead `lines`.
    ~Complaints() { eng::log::removeSink(id_); }
    std::vector<std::string> lines;

private:
    int id_;
};

// Each message ends in its own newline, and an empty list gives an empty string.
std::string joined(const std::vector<std::string>& v) {
    std::string s;
    for (auto& l : v) s += l + "\n";
    return s;
}

// One solid collider is enough, whatever triggers sit beside it. An object without colliders gives
// false, so a true result also proves that it has one.
bool hasSolid(const eng::GameObject& o) {
    for (auto* c : o.getComponents<eng::Collider>())
        if (!c->isTrigger()) return true;
    return false;
}
// The counterpart of hasSolid; both can be true for one object that carries a collider of each
// kind.
bool hasTrigger(const eng::GameObject& o) {
    for (auto* c : o.getComponents<eng::Collider>())
        if (c->isTrigger()) return true;
    return false;
}

// One template and what must hold once it is built. The check runs after the object has lived a
// few frames, and gets the engine so that it can look layers up by name.
struct TemplateCase {
    const char* path;
    std::function<void(eng::Engine&, eng::GameObject&)> check;
};
// GoogleTest finds this by argument-dependent lookup and prints the path in a failure instead of
// the raw bytes of the struct.
void PrintTo(const TemplateCase& c, std::ostream* os) { *os << c.path; }

class MaterialTemplate : public ::testing::TestWithParam<TemplateCase> {};

TEST_P(MaterialTemplate, BuildsCleanlyAndIsRecognisable) {
    TestEngine te;
    // Made after the engine and before the template is built: complaints from the building and the
    // first frames count, those from the engine's own construction do not. It is also destroyed
    // before the engine.
    Complaints complaints;
    eng::GameObject* o = te->resources().instantiate(GetParam().path);
    ASSERT_NE(o, nullptr);
    te->runFrames(3);  // start hooks and first animation pass
    // Read before the case's own check runs, so anything that check makes the engine log is not
    // held against the template.
    EXPECT_TRUE(complaints.lines.empty()) << joined(complaints.lines);
    GetParam().check(*te, *o);
}

// The name function at the end skips the seven characters of "Prefab/", so "Prefab/Gold" is listed
// as "Gold". A new path needs that same prefix, and the rest may hold only letters, digits and
// underscores, as test names require.
INSTANTIATE_TEST_SUITE_P(
    Templates, MaterialTemplate,
    ::testing::Values(
        TemplateCase{"Prefab/WaterParticle",
                     [](eng::Engine& e, eng::GameObject& o) {
                         EXPECT_NE(o.getComponent<WaterCollison>(), nullptr);
                         EXPECT_NE(o.getComponent<eng::CircleCollider>(), nullptr);
                         // 8 is the layer the lava case expects. Together with the next line this
                         // also shows that the layer named "Water" is a different one.
                         EXPECT_NE(o.layer, 8);
                         EXPECT_EQ(o.layer, e.layers().byName("Water"));
                     }},
        TemplateCase{"Prefab/LavaParticle",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.layer, 8);
                         EXPECT_NE(o.getComponent<eng::CircleCollider>(), nullptr);
                     }},
        TemplateCase{"Prefab/Stone",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "Stone");
                         EXPECT_TRUE(hasSolid(o));
                     }},
        TemplateCase{"Prefab/StoneBoulder",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "Untagged");
                         EXPECT_NE(o.getComponent<StoneDrop>(), nullptr);
                         EXPECT_TRUE(hasSolid(o));
                     }},
        TemplateCase{"Prefab/ParticleStone",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "ParticleStone");
                         // A failed ASSERT leaves only this lambda, which is enough to keep the
                         // next line from following a null pointer.
                         ASSERT_NE(o.getComponent<DestroyObject>(), nullptr);
                         EXPECT_GT(o.getComponent<DestroyObject>()->timeOff, 0.0f);
                         EXPECT_TRUE(o.getComponents<eng::Collider>().empty()) << "a burst must not push anything";
                     }},
        TemplateCase{"Prefab/Chest",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.name, "chest");
                         EXPECT_EQ(o.tag, "StoneDrop");
                         EXPECT_NE(o.getComponent<ChestControl>(), nullptr);
                         EXPECT_TRUE(hasSolid(o));
                     }},
        TemplateCase{"Prefab/Gold",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.name, "gold");
                         EXPECT_NE(o.getComponent<GoldCollison>(), nullptr);
                         EXPECT_TRUE(hasSolid(o));
                     }},
        TemplateCase{"Prefab/Gas",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "Gas");
                         EXPECT_NE(o.getComponent<GasControl>(), nullptr);
                         EXPECT_TRUE(hasSolid(o));
                     }},
        TemplateCase{"Prefab/Princess",
                     [](eng::Engine& e, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "Princess");
                         EXPECT_EQ(o.layer, e.layers().byName("Princess"));
                         EXPECT_TRUE(hasTrigger(o));
                         auto* p = o.getComponent<PrincessControl>();
                         ASSERT_NE(p, nullptr);
                         ASSERT_NE(p->allAnim, nullptr);
                         EXPECT_TRUE(p->allAnim->hasParameter("TypeStatus"));
                         EXPECT_TRUE(p->allAnim->hasParameter("isDie"));
                     }},
        TemplateCase{"Prefab/Enemy1",
                     [](eng::Engine&, eng::GameObject& o) {
                         EXPECT_EQ(o.tag, "Enemy1");
                         auto* e = o.getComponent<Enemy1>();
                         ASSERT_NE(e, nullptr);
                         // All three links are followed below, so a missing one must end the check
                         // here.
                         ASSERT_TRUE(e->allAnim && e->boxAtk && e->boxEne);
                         EXPECT_EQ(e->boxAtk->gameObject().tag, "BoxEneAtk");
                         EXPECT_TRUE(e->boxAtk->isTrigger());
                         EXPECT_FALSE(e->boxAtk->enabled()) << "the attack box waits for the swing";
                         EXPECT_FALSE(e->boxEne->isTrigger());
                         auto* key = e->allAnim->gameObject().getComponent<SetkeyEnemy>();
                         ASSERT_NE(key, nullptr) << "the attack events land beside the animator";
                         // The link must lead back to this very enemy; being set is not enough.
                         EXPECT_EQ(key->ene1, e);
                     }}),
    [](const auto& info) { return std::string(info.param.path + 7); });

// The states listed must exist in the controller; it may have others besides.
struct ControllerCase {
    const char* path;
    std::vector<const char*> states;
};
void PrintTo(const ControllerCase& c, std::ostream* os) { *os << c.path; }

class CharacterController : public ::testing::TestWithParam<ControllerCase> {};

TEST_P(CharacterController, HasItsStatesAndARigThatPosesCleanly) {
    TestEngine te;
    eng::GameObject* o = te->createObject("Model");
    auto* a = o->addComponent<eng::Animator>();
    a->controller = GetParam().path;
    // Loads the controller from the path set just above, without a frame being run;
    // controllerAsset is dereferenced next, so a failure must stop the test.
    ASSERT_TRUE(a->ensureController());
    const auto& c = *a->controllerAsset();
    for (const char* s : GetParam().states) EXPECT_GE(c.stateIndex(s), 0) << s;

    // Shared by the rig and every clip, so the single check at the end covers them all.
    std::vector<std::string> warnings;
    auto rig = eng::Rig::fromJson(c.rig(), c.file(), warnings);
    ASSERT_NE(rig, nullptr);
    EXPECT_GE(rig->bones.size(), 6u);
    // Goes through all the controller's states, not just those the case names, so an added state
    // needs a pose too.
    for (const auto& st : c.states()) {
        ASSERT_FALSE(st.pose.is_null()) << st.name << " has no pose";
        // The clip itself is dropped; only the warnings from reading it matter.
        eng::RigClip::fromJson(rig.get(), st.pose, c.file(), st.name, warnings);
    }
    EXPECT_TRUE(warnings.empty()) << joined(warnings);
}

// Here the name function skips the five characters of "Anim/", so "Anim/Enemy1" becomes "Enemy1".
INSTANTIATE_TEST_SUITE_P(Characters, CharacterController,
                         ::testing::Values(ControllerCase{"Anim/Enemy1", {"idle", "walk", "attack", "die"}},
                                           ControllerCase{"Anim/Princess", {"idle", "rescued", "die"}}),
                         [](const auto& info) { return std::string(info.param.path + 5); });

// Played through on a real enemy: the strike switches the box on, then off, then ends itself.
TEST(EnemyAttackAnimation, SwitchesTheBoxOnThenOffThenEndsTheStrike) {
    TestEngine te;
    eng::GameObject* o = te->resources().instantiate("Prefab/Enemy1");
    ASSERT_NE(o, nullptr);
    auto* e = o->getComponent<Enemy1>();
    // Lets the enemy's start hooks run before the strike is asked for.
    te->runFrames(2);
    e->allAnim->setInteger("TypeStatus", 1);
    bool wasOn = false, offAfterOn = false;
    int framesToEnd = 0;
    // Ends as soon as TypeStatus leaves 1, or after 120 frames if nothing resets it; in that case
    // the check for 0 below fails.
    for (; framesToEnd < 120 && e->allAnim->getInteger("TypeStatus") == 1; ++framesToEnd) {
        te->runFrames(1);
        // Sampled once a frame. The box starts off, so an off frame counts only after an on frame:
        // off, on, off sets wasOn at the second sample and offAfterOn at the third.
        if (e->boxAtk->enabled())
            wasOn = true;
        else if (wasOn)
            offAfterOn = true;
    }
    EXPECT_TRUE(wasOn);
    EXPECT_TRUE(offAfterOn);
    // offAfterOn stays set once reached, so this separately rules out a box that was switched on
    // again by the end.
    EXPECT_FALSE(e->boxAtk->enabled());
    EXPECT_EQ(e->allAnim->getInteger("TypeStatus"), 0) << "SetIdle never came";
    // Gives the animator time to follow the reset parameter back to its idle state.
    te->runFrames(2);
    EXPECT_EQ(e->allAnim->currentStateName(), "idle");
}

}  // namespace
