// Steam where water meets lava: a puff at the meeting, drawn in the steam look, gone again
// soon after; a whole pool boiling over shows no more than the fixed set of puffs and makes no
// new objects while it plays.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/fluid_emitter.h"
#include "engine/render/shape_renderer.h"
#include "materials/SteamPuffs.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;

constexpr const char* kFloorMap = "materials/data/Map/Floor.json";

SteamPuffs* addSteam(Level& lv) {
    auto* s = lv.engine().createObject("Steam")->addComponent<SteamPuffs>();
    lv.frames(1);
    return s;
}

// The puffs' drawings now shown, in the steam look.
std::vector<eng::ShapeRenderer*> shownPuffs(SteamPuffs& s) {
    std::vector<eng::ShapeRenderer*> out;
    for (eng::ShapeRenderer* r : s.gameObject().getComponentsInChildren<eng::ShapeRenderer>())
        if (r->isShown()) out.push_back(r);
    return out;
}

TEST(Steam, APuffRisesFromWhereWaterMetLavaAndFades) {
    Level lv(kFloorMap);
    SteamPuffs* steam = addSteam(lv);
    lv.box("Floor", lv.layer("Ground"), {0, -0.25f}, {2, 0.5f});
    eng::GameObject* lava = lv.place("Prefab/LavaParticle", {0, 0.06f});
    eng::GameObject* water = lv.place("Prefab/WaterParticle", {0.02f, 0.6f});
    ASSERT_TRUE(lv.runUntil([&] { return !water->activeSelf(); }, 2.0f));
    const eng::Vec2 met = (lava->transform().position().xy() + water->transform().position().xy()) * 0.5f;

    auto shown = shownPuffs(*steam);
    ASSERT_EQ(shown.size(), 1u) << "one meeting, one puff";
    EXPECT_EQ(shown[0]->style, "steam");
    const eng::Vec2 first = shown[0]->transform().position().xy();
    EXPECT_LT((first - met).length(), 0.1f);
    lv.run(0.4f);
    shown = shownPuffs(*steam);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_GT(shown[0]->transform().position().y, first.y + 0.1f) << "it rises";
    EXPECT_LT(shown[0]->color.a, 1.0f) << "and fades";
    lv.run(1.0f);
    EXPECT_TRUE(shownPuffs(*steam).empty()) << "gone again";
    EXPECT_EQ(steam->live(), 0);
}

TEST(Steam, APoolBoilingOverShowsAtMostTheSetAndMakesNoObjects) {
    Level lv(kFloorMap);
    SteamPuffs* steam = addSteam(lv);
    lv.box("Floor", lv.layer("Ground"), {0, -0.25f}, {1.6f, 0.5f});
    lv.box("WallL", lv.layer("WallBorder"), {-0.9f, 1.5f}, {0.2f, 4});
    lv.box("WallR", lv.layer("WallBorder"), {0.9f, 1.5f}, {0.2f, 4});
    for (auto [templ, y] : {std::pair{"Prefab/LavaParticle", 0.3f}, std::pair{"Prefab/WaterParticle", 1.6f}}) {
        eng::GameObject* o = lv.engine().createObject(templ, &lv.mapRoot());
        o->transform().setPosition({0, y, 0});
        auto* e = o->addComponent<eng::FluidEmitter>();
        e->particleTemplate = templ;
        e->count = 120;
        e->regionSize = {1.5f, 0.5f};
    }
    lv.frames(2);
    const int puffObjects = static_cast<int>(steam->gameObject().children().size());
    EXPECT_EQ(puffObjects, SteamPuffs::kCapacity);
    int most = 0;
    for (int i = 0; i < 180; ++i) {
        lv.frames(1);
        most = std::max(most, static_cast<int>(shownPuffs(*steam).size()));
    }
    EXPECT_GT(lv.stones(), 10) << "the pool did boil over";
    EXPECT_GT(most, 1);
    EXPECT_LE(most, SteamPuffs::kCapacity);
    EXPECT_EQ(static_cast<int>(steam->gameObject().children().size()), puffObjects);
}

// The scene file lists the puffs' drawings under the steam object, so that they are built with
// the scene: those listed are the puffs, in their order, and only the missing ones are made.
TEST(Steam, TheDrawingsListedUnderItAreThePuffsAndOnlyTheMissingOnesAreMade) {
    for (int listed : {0, 5, SteamPuffs::kCapacity}) {
        SCOPED_TRACE("drawings listed: " + std::to_string(listed));
        Level lv(kFloorMap);
        eng::GameObject* obj = lv.engine().createObject("Steam");
        std::vector<eng::ShapeRenderer*> drawings;
        for (int i = 0; i < listed; ++i)
            drawings.push_back(
                lv.engine().createObject("Listed" + std::to_string(i), obj)->addComponent<eng::ShapeRenderer>());
        auto* steam = obj->addComponent<SteamPuffs>();
        lv.frames(1);
        ASSERT_EQ(obj->childCount(), SteamPuffs::kCapacity);
        for (eng::ShapeRenderer* r : obj->getComponentsInChildren<eng::ShapeRenderer>(true)) {
            EXPECT_EQ(r->style, "steam");
            EXPECT_EQ(r->shape, "circle");
            EXPECT_FALSE(r->isShown());
        }
        steam->puff({0.3f, 0.2f});
        lv.frames(1);
        auto shown = shownPuffs(*steam);
        ASSERT_EQ(shown.size(), 1u);
        if (listed > 0) {
            EXPECT_EQ(shown[0], drawings.front()) << "the first puff is the first drawing listed";
        }
        EXPECT_EQ(obj->childCount(), SteamPuffs::kCapacity);
    }
}

}  // namespace
