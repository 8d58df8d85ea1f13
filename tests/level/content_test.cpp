// The game's own play scene and reward table: the layout the level controller addresses by
// position, and a table entry for every level.
#include <gtest/gtest.h>

#include <set>

#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/resources.h"
#include "engine/core/reflect.h"
#include "engine/render/font.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "level/DesignReward.h"
#include "level/GameController.h"
#include "level/Layers.h"
#include "level/LoadingScene.h"
#include "level/ObjectPooler.h"
#include "level/RatingManager.h"
#include "level/Tags.h"
#include "support/test_engine.h"

namespace {

// Gives each test its own engine with the game's content and the play scene loaded. gc points into
// that scene, so it is good only while t lives and the scene stays loaded.
class PlaySceneContent : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so the tests may use gc without
        // checking it again.
        ASSERT_TRUE(t->loadSceneNow("PlayGame"));
        gc = GameController::Instance;
        ASSERT_NE(gc, nullptr);
    }
    testing_support::TestEngine t{testing_support::gameContent()};
    GameController* gc = nullptr;
};

TEST_F(PlaySceneContent, EveryContentFieldOfTheControllerIsFilled) {
    // The pointers have different types, so they are compared as const void*, each beside its name
    // so that a failure says which field is empty.
    const std::pair<const char*, const void*> refs[] = {
        {"loadingPanel", gc->loadingPanel},
        {"victoryPanel", gc->victoryPanel},
        {"losePanel", gc->losePanel},
        {"onSound", gc->onSound},
        {"offSound", gc->offSound},
        {"onMusic", gc->onMusic},
        {"offMusic", gc->offMusic},
        {"animUIingame", gc->animUIingame},
        {"txtCurrenLevel", gc->txtCurrenLevel},
        {"processIngame", gc->processIngame},
        {"counthealth", gc->counthealth},
        {"showHeart", gc->showHeart},
        {"txtTotalGold", gc->txtTotalGold},
        {"txtGoldReward", gc->txtGoldReward},
        {"txtLevelWin", gc->txtLevelWin},
        {"txtIQ", gc->txtIQ},
        {"ratingPanel", gc->ratingPanel},
        {"finishPanel", gc->finishPanel},
        {"btnSkiplevel", gc->btnSkiplevel},
        {"animSetting", gc->animSetting},
    };
    for (auto [name, p] : refs) EXPECT_NE(p, nullptr) << name;
    ASSERT_GE(gc->lstProcess.size(), 4u);
    for (auto* step : gc->lstProcess) {
        ASSERT_NE(step, nullptr);
        // Child 0 of a step is its mark, found by position. It has to exist before the next line
        // can ask whether it is off.
        ASSERT_NE(step->child(0), nullptr) << step->name << " has no mark";
        EXPECT_FALSE(step->child(0)->activeSelf());
    }
    EXPECT_EQ(gc->designReward.rewardFinish.size(), 125u);
}

TEST_F(PlaySceneContent, PanelsStartHiddenAndHaveTheAddressedChildren) {
    for (auto* p : {gc->victoryPanel, gc->losePanel, gc->finishPanel, gc->ratingPanel, gc->loadingPanel,
                    &gc->animSetting->gameObject()})
        EXPECT_FALSE(p->activeSelf()) << p->name;
    // The children are addressed by index, so reordering them in the scene matters as much as
    // removing them. A count of at least 3 means indexes 0 to 2 exist.
    ASSERT_NE(gc->victoryPanel->child(1), nullptr);
    EXPECT_GE(gc->victoryPanel->child(1)->childCount(), 3);
    ASSERT_GE(gc->losePanel->childCount(), 3);
    EXPECT_GE(gc->losePanel->child(1)->childCount(), 3);
    EXPECT_NE(gc->loadingPanel->getComponent<LoadingScene>(), nullptr);
    auto* rating = gc->ratingPanel->getComponent<RatingManager>();
    ASSERT_NE(rating, nullptr);
    ASSERT_GE(rating->lstStar.size(), 5u);
    for (auto* s : rating->lstStar) EXPECT_NE(s, nullptr);
    EXPECT_NE(gc->txtGoldReward->getComponent<eng::Animator>(), nullptr);
}

TEST_F(PlaySceneContent, AnimatorsKnowTheStatesTheCodePlays) {
    // Ties an animator to the state names played on it. The names are plain strings, so a state
    // renamed in the content would still compile; looking each one up is what catches it.
    struct Need {
        eng::Animator* a;
        std::vector<const char*> states;
    };
    auto* loading = gc->loadingPanel->getComponent<LoadingScene>();
    const Need needs[] = {
        {gc->animUIingame, {"OnUIingame", "OffUIingame"}},
        {gc->animSetting, {"OnSetting", "OffSetting"}},
        {gc->txtGoldReward->getComponent<eng::Animator>(), {"AnimPlusCoin", "AnimPlusCoinIdle"}},
        {loading->anim, {"LoadingAnim"}},
    };
    for (const auto& n : needs) {
        ASSERT_NE(n.a, nullptr);
        // The controller has to be loaded before its asset is asked for states. stateIndex gives a
        // negative number for a name it does not know.
        ASSERT_TRUE(n.a->ensureController()) << n.a->controller;
        for (auto* s : n.states) EXPECT_GE(n.a->controllerAsset()->stateIndex(s), 0) << n.a->controller << " " << s;
    }
}

TEST_F(PlaySceneContent, EveryButtonBindingNamesAnOperationOfItsTarget) {
    int buttons = 0;
    for (auto& root : t->sceneRoots())
        for (auto* b : root->getComponentsInChildren<eng::Button>(true)) {
            ++buttons;
            std::string err;
            // Each step needs the one before: the text is parsed into component, operation and
            // argument, then the component is looked up on the target, then the operation on the
            // component's type.
            auto bind = eng::ButtonBinding::parse(b->onClick, err);
            ASSERT_TRUE(bind) << b->gameObject().name << ": " << err;
            // A button without a target acts on its own object.
            eng::GameObject* target = b->target ? b->target.get() : &b->gameObject();
            eng::Component* c = target->getComponent(bind->component);
            ASSERT_NE(c, nullptr) << b->gameObject().name << " -> " << bind->component;
            const eng::OpInfo* op = c->typeInfo()->op(bind->operation);
            ASSERT_NE(op, nullptr) << b->onClick;
            // Fails both ways: an operation that takes an int but is given none, and an argument
            // given to an operation that takes none.
            EXPECT_EQ(op->takesInt, bind->arg.has_value()) << b->onClick;
        }
    // Without this floor the test would pass on a scene with no buttons, since the checks in the
    // loop would not run.
    EXPECT_GE(buttons, 15);
}

TEST_F(PlaySceneContent, PoolCanMakeEveryTagTheGameRequests) {
    auto* pool = ObjectPooler::sharedInstance;
    ASSERT_NE(pool, nullptr);
    std::set<std::string> tags;
    // Items with shouldExpand off are left out, so a tag that only such an item provides fails the
    // test.
    for (auto& item : pool->itemsToPool)
        if (item.shouldExpand) tags.insert(ObjectPooler::templateTag(item));
    for (const char* tag : {"Princess", "Enemy1", "Stone", "ParticleStone"}) EXPECT_TRUE(tags.count(tag)) << tag;
}

TEST(RewardTable, OneEntryPerLevelGrowingWithTheLevel) {
    testing_support::TestEngine t{testing_support::gameContent()};
    auto asset = t->resources().load("Design/DesignReward");
    ASSERT_NE(asset, nullptr);
    DesignReward table;
    // The table is expected to hold plain values only, so any reference to a scene object is a
    // failure. FAIL() just returns from this function, so the decoding itself carries on.
    struct NoRefs : eng::FieldContext {
        void deferObject(const std::string&, std::function<bool(eng::GameObject*)>) override { FAIL(); }
    } ctx;
    std::string err;
    // The value decoded is the asset's path, not the table itself; the decoder follows the path to
    // fill the table. The load above shows first that the asset exists.
    ASSERT_TRUE(eng::decodeValue(eng::Json("Design/DesignReward"), table, ctx, err)) << err;
    // Fatal, because the loop below relies on indexes 0 to 124 being there.
    ASSERT_EQ(table.rewardFinish.size(), 125u);
    for (int i = 0; i < 125; ++i) {
        SCOPED_TRACE(i);
        ASSERT_NE(table.entry(i), nullptr);
        EXPECT_GT(table.entry(i)->goldreward, 0);
        EXPECT_GT(table.entry(i)->iqreward, 0.0f);
        // Growth is strict: two neighbouring levels with equal rewards fail. Index 0 has no
        // predecessor to compare with.
        if (i > 0) {
            EXPECT_GT(table.entry(i)->goldreward, table.entry(i - 1)->goldreward);
            EXPECT_GT(table.entry(i)->iqreward, table.entry(i - 1)->iqreward);
        }
    }
    // Level 125 sits at index 124, so 125 is the first index past the end. Both sides of the range
    // must give null, not a neighbouring entry.
    EXPECT_EQ(table.entry(125), nullptr);
    EXPECT_EQ(table.entry(-1), nullptr);
}

}  // namespace

// The rules test layers by number and content names them in physics.json: the two must agree,
// and every tag a template or map gives a pin, a stone or a character is one the rules know.
TEST(RulesAndContent, LayerNumbersAreThoseThePhysicsSettingsName) {
    testing_support::TestEngine t{testing_support::gameContent()};
    // The numbers come from the code and the names are looked up in the content, so renumbering a
    // layer on one side only fails here.
    const std::pair<const char*, int> layerTable[] = {
        {"Default", layers::kDefault},
        {"Water", layers::kWater},
        {"UI", layers::kUI},
        {"Lava", layers::kLava},
        {"Hero", layers::kHero},
        {"Ground", layers::kGround},
        {"Pin", layers::kPin},
        {"Princess", layers::kPrincess},
        {"AllBoxMove", layers::kAllBoxMove},
        {"WallBorder", layers::kWallBorder},
        {"Enemy", layers::kEnemy},
        {"Gas", layers::kGas},
    };
    for (const auto& [name, number] : layerTable) EXPECT_EQ(t->layers().byName(name), number) << name;
}

TEST(RulesAndContent, PinTemplatesCarryThePinTags) {
    testing_support::TestEngine t{testing_support::gameContent()};
    // Each template is matched with its own side's tag, so two swapped tags fail even though both
    // are valid pin tags.
    const std::pair<const char*, const char*> pins[] = {
        {"Prefab/PinTop", tags::kKeyTop},
        {"Prefab/PinBottom", tags::kKeyBottom},
        {"Prefab/PinLeft", tags::kKeyLeft},
        {"Prefab/PinRight", tags::kKeyRight},
    };
    for (const auto& [path, tag] : pins) {
        eng::GameObject* pin = t->resources().instantiate(path, nullptr);
        ASSERT_NE(pin, nullptr) << path;
        EXPECT_EQ(pin->tag, tag) << path;
        EXPECT_EQ(pin->layer, layers::kPin) << path;
    }
}

// The HUD's top row: hearts, the level caption, the coin and the gold, side by side without
// touching, for every level number and gold totals up to seven digits.
struct HudRowCase {
    // Counted from 1, as on screen; the scene is given level - 1.
    int level;
    int gold;
};

TEST(HudRow, TheCaptionsFitBetweenTheHeartsAndTheCoin) {
    // The first and last cases are the shortest and longest captions: "Level 1" with "0", and
    // "Level 125" with "9999999".
    for (const HudRowCase c : {HudRowCase{1, 0}, HudRowCase{88, 123456}, HudRowCase{125, 9999999}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << ", gold " << c.gold);
        testing_support::TestEngine t{testing_support::gameContent()};
        // Set before the scene loads, so the controller starts from these values.
        DataParam::currentlevel = c.level - 1;
        DataParam::totalGold = c.gold;
        ASSERT_TRUE(t->loadSceneNow("PlayGame"));
        GameController* gc = GameController::Instance;
        ASSERT_NE(gc, nullptr);
        // The captions are compared right after this call, with no frame run in between.
        gc->InitData();
        const eng::gfx::Font& font = eng::gfx::Font::ui(testing_support::gameContent());
        // The drawn extent of a centred caption, in reference pixels.
        auto textSpan = [&](const eng::Text& txt) {
            // The text is measured because its box can be wider or narrower than what is drawn. A
            // caption 200 wide centred at 500 spans 400 to 600, whatever its box.
            const eng::UiRect r = txt.rect();
            const float w = font.measure(txt.text, txt.fontSize);
            return std::make_pair(r.center().x - w * 0.5f, r.center().x + w * 0.5f);
        };
        // Confirms that the widths measured below belong to this case: index 124 has to read
        // "Level 125".
        ASSERT_EQ(gc->txtCurrenLevel->text, "Level " + std::to_string(c.level));
        ASSERT_EQ(gc->txtTotalGold->text, std::to_string(c.gold));
        const auto caption = textSpan(*gc->txtCurrenLevel);
        const auto gold = textSpan(*gc->txtTotalGold);
        const eng::UiRect hearts = gc->showHeart->rect();
        eng::GameObject* coinObj = gc->animUIingame->gameObject().find("GoldIcon");
        ASSERT_NE(coinObj, nullptr);
        const eng::UiRect coin = coinObj->getComponent<eng::Widget>()->rect();
        constexpr float kGap = 12;  // reference pixels between neighbours
        // The row runs hearts, caption, coin, gold from left to right, each right edge compared
        // with the next left edge. With hearts ending at 300, the caption may start at 312 or
        // later.
        EXPECT_LE(hearts.max().x + kGap, caption.first);
        EXPECT_LE(caption.second + kGap, coin.min.x);
        // The coin and its number belong together, so 4 pixels are enough here; the number must
        // also end 8 pixels before the right edge of the reference width.
        EXPECT_LE(coin.max().x + 4, gold.first);
        EXPECT_LE(gold.second, eng::UiSystem::kRefWidth - 8);
    }
}
