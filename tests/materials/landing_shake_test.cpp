// The view shakes, briefly and a little, when a falling stone or the chest really lands: a touch
// softer than the landing threshold shakes nothing, and with reduce motion on nothing shakes.
// The shake moves only the drawing: presses are still read through the still view.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "data/DataParam.h"
#include "engine/render/camera.h"
#include "engine/render/shape_renderer.h"
#include "frontend/ScreenShake.h"
#include "materials/scenario.h"

namespace {

using scenario::Level;

struct Case {
    const char* name;
    const char* templ;    // what falls
    const char* surface;  // "ground" (layer 10), "pin" (layer 11) or "floor" (a plain wall)
    float drop;           // height of its underside above the surface
    bool reduceMotion;
    bool shakes;
};

std::ostream& operator<<(std::ostream& os, const Case& c) { return os << c.name; }

class LandingShake : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override { DataParam::reduceMotion = 0; }
};

TEST_P(LandingShake, ShakesOnlyOnARealLandingWithMotionOn) {
    const Case& c = GetParam();
    Level lv("materials/data/Map/Floor.json");
    DataParam::reduceMotion = c.reduceMotion ? 1 : 0;
    eng::GameObject* camObj = lv.engine().createObject("Main Camera");
    camObj->tag = "MainCamera";
    camObj->transform().setPosition({0, 0, -10});
    auto* cam = camObj->addComponent<eng::Camera>();
    cam->orthographicSize = 8;
    auto* shake = camObj->addComponent<ScreenShake>();
    lv.frames(1);
    ASSERT_EQ(ScreenShake::Instance, shake);

    const std::string surface = c.surface;
    const int layer = surface == "ground" ? lv.layer("Ground") : surface == "pin" ? lv.layer("Pin") : 0;
    lv.box("Surface", layer, {0, -0.25f}, {3, 0.5f});
    eng::GameObject* faller = lv.place(c.templ, {0, 0});
    ASSERT_NE(faller, nullptr);
    // Its lowest point (the drawing matches the collider) `drop` above the surface's top (y = 0).
    lv.frames(1);
    const float under =
        faller->transform().position().y - faller->getComponent<eng::ShapeRenderer>()->worldBounds().min.y;
    faller->transform().setPosition({0, under + c.drop, 0});

    const eng::Vec2 stillCentre = cam->screenToWorld(cam->screenSize() * 0.5f);
    float most = 0;
    float shakingFor = 0;
    for (int i = 0; i < 120; ++i) {
        lv.frames(1);
        const float off = cam->drawOffset.length();
        most = std::max(most, off);
        if (off > 0) {
            shakingFor += lv.engine().time().deltaTime;
            // Presses map through the still view whatever the drawing does.
            EXPECT_NEAR((cam->screenToWorld(cam->screenSize() * 0.5f) - stillCentre).length(), 0.0f, 1e-5f);
        }
    }
    if (c.shakes) {
        EXPECT_GT(most, 0.02f) << "a landing this hard shakes the view";
        EXPECT_LE(most, 0.1f) << "small: about 8 px at most at the reference size";
        EXPECT_LE(shakingFor, 0.3f) << "brief";
    } else {
        EXPECT_EQ(most, 0.0f);
    }
    EXPECT_EQ(cam->drawOffset.length(), 0.0f) << "back at rest";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LandingShake,
    ::testing::Values(Case{"stone_falls_2_onto_the_ground", "Prefab/StoneBoulder", "ground", 2.0f, false, true},
                      Case{"stone_falls_1_onto_a_pin", "Prefab/StoneBoulder", "pin", 1.0f, false, true},
                      Case{"stone_set_down_on_the_ground", "Prefab/StoneBoulder", "ground", 0.03f, false, false},
                      Case{"stone_slips_below_the_threshold", "Prefab/StoneBoulder", "ground", 0.15f, false, false},
                      Case{"chest_falls_2_onto_the_floor", "Prefab/Chest", "floor", 2.0f, false, true},
                      Case{"chest_set_down_on_the_floor", "Prefab/Chest", "floor", 0.03f, false, false},
                      Case{"stone_falls_2_with_reduce_motion", "Prefab/StoneBoulder", "ground", 2.0f, true, false},
                      Case{"chest_falls_2_with_reduce_motion", "Prefab/Chest", "floor", 2.0f, true, false}),
    [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

}  // namespace
