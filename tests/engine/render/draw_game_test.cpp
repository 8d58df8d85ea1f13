#include <gtest/gtest.h>

#include "app/solution_player.h"
#include "draw_support.h"
#include "engine/input/input.h"
#include "engine/input/input_script.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/ui/ui_system.h"
#include "support/test_engine.h"

using namespace draw_test;
using testing_support::TestEngine;

namespace {

// The game's first minutes as a player sees them: the menu, Play, level 1, its pins pulled in
// the order stored on the map, the hero walking to the gold, the victory panel.
const char* kScript = "0.5 tap BtnPlay\n";

eng::Vec2 pullOf(const std::string& tag) {
    if (tag == "KeyTop") return {0, 1};
    if (tag == "KeyBottom") return {0, -1};
    if (tag == "KeyRight") return {1, 0};
    return {-1, 0};
}

// Presses where a press picks the pin, drags it 1.2 units the way it is pulled, lets go.
bool swipe(eng::Engine& e, const std::string& name) {
    eng::GameObject* pin = e.find(name);
    std::optional<eng::Vec2> at;
    for (int i = 0; i < 600 && pin && !(at = app::pressPointOf(e, *pin)); ++i) e.runFrames(1);
    if (!at) return false;
    auto* in = e.module<eng::Input>();
    eng::Camera* cam = eng::Camera::main(e);
    const eng::Vec2 dir = pullOf(pin->tag);
    eng::Vec2 s = cam->worldToScreen(*at);
    in->pointerDown(s.x, s.y);
    e.runFrames(1);
    for (int k = 1; k <= 4; ++k) {
        s = cam->worldToScreen(*at + dir * (0.3f * static_cast<float>(k)));
        in->pointerMove(s.x, s.y);
        e.runFrames(1);
    }
    in->pointerUp(s.x, s.y);
    e.runFrames(1);
    return true;
}

eng::gfx::IRect rectOf(eng::Engine& e, const std::string& path) {
    eng::GameObject* o = nullptr;
    e.forEachRoot([&](eng::GameObject& r) {
        if (o) return;
        if (path.rfind(r.name + "/", 0) == 0) o = r.find(path.substr(r.name.size() + 1));
    });
    if (!o) return {};
    eng::UiRect u = eng::UiSystem::current()->screenRectOf(*o);
    const auto v = eng::DrawSystem::of(e)->view();
    return {v.x + static_cast<int>(u.min.x), v.y + v.h - static_cast<int>(u.min.y + u.size.y),
            static_cast<int>(u.size.x), static_cast<int>(u.size.y)};
}

bool whiteText(eng::gfx::Pixel p) { return near(p, {1, 1, 1, 1}, 12); }
bool green(eng::gfx::Pixel p) {
    return eng::gfx::pixelG(p) > eng::gfx::pixelR(p) + 50 && eng::gfx::pixelG(p) > eng::gfx::pixelB(p) + 40;
}

}  // namespace

TEST(GameCaptures, MenuLevelInPlayAndVictoryShowWhatTheyMust) {
    // The map's stored winning order, read on an engine of its own before the game's starts
    // (the game's shared instances belong to one engine at a time).
    std::string error;
    auto info = app::inspectLevel({}, 1, error);
    ASSERT_TRUE(info) << error;
    ASSERT_FALSE(info->solution.empty());
    TestEngine t;
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    std::string err;
    auto script = eng::InputScript::parse(kScript, "game-swipes", err);
    ASSERT_TRUE(script) << err;
    t->module<eng::Input>()->setScript(std::move(*script));
    auto* draw = eng::DrawSystem::of(*t);

    // The menu: its title in yellow and the green Play button.
    t->runSeconds(0.3f);
    ASSERT_TRUE(draw->saveCapture(captureDir() / "game_menu.png"));
    const auto title = rectOf(*t, "Canvas/MainUI/Title");
    ASSERT_FALSE(title.empty());
    EXPECT_GT(
        fraction(draw->surface(), title, [](auto p) { return eng::gfx::pixelR(p) > 230 && eng::gfx::pixelB(p) < 120; }),
        0.1);
    EXPECT_GT(fraction(draw->surface(), rectOf(*t, "Canvas/MainUI/BtnPlay"), green), 0.4);

    // Level 1 in play: the map's walls, the pins and the hero, under the HUD's caption.
    t->runSeconds(2.2f);
    ASSERT_EQ(t->activeSceneName(), "PlayGame");
    ASSERT_TRUE(draw->saveCapture(captureDir() / "game_level.png"));
    const auto& s = draw->surface();
    EXPECT_GT(fraction(s, rectOf(*t, "Canvas/UIingame/TxtCurrenLevel"), whiteText), 0.05);
    eng::GameObject* hero = t->findWithTag("Hero");
    ASSERT_TRUE(hero);
    auto heroBox = worldRect(hero->transform().position().xy() + eng::Vec2{-0.2f, 0.3f},
                             hero->transform().position().xy() + eng::Vec2{0.2f, 0.7f}, {0, 0}, 8, 720, 1280);
    EXPECT_GT(fraction(s, heroBox, [](auto p) { return eng::gfx::pixelB(p) > eng::gfx::pixelR(p) + 80; }), 0.2)
        << "the hero's shirt";
    // The lesson dims the rest of the puzzle; the pin it points at stays in full light.
    eng::GameObject* pin = t->find("Pin1");
    ASSERT_TRUE(pin);
    ASSERT_EQ(pin->tag, "KeyLeft");
    const eng::Vec2 pinAt = pin->transform().position().xy();
    auto pinBox = worldRect(pinAt - eng::Vec2{0.5f, 0.04f}, pinAt + eng::Vec2{0.5f, 0.04f}, {0, 0}, 8, 720, 1280);
    EXPECT_GT(fraction(s, pinBox,
                       [](auto p) {
                           int r = eng::gfx::pixelR(p), g = eng::gfx::pixelG(p), b = eng::gfx::pixelB(p);
                           return std::abs(r - g) < 30 && std::abs(g - b) < 40 && r > 120;
                       }),
              0.6)
        << "the steel pin";

    // The stored order pulled, the hero reaches the gold: the victory panel with its title and buttons.
    for (const auto& name : info->solution) {
        ASSERT_TRUE(swipe(*t, name)) << name;
        t->runSeconds(1.5f);
    }
    for (int i = 0; i < 30 * 60 && !t->find("VictoryPanel"); ++i) t->runFrames(1);
    t->runSeconds(1.0f);  // the panel's entrance
    eng::GameObject* panel = t->find("VictoryPanel");
    ASSERT_TRUE(panel) << "the level was not won";
    ASSERT_TRUE(draw->saveCapture(captureDir() / "game_victory.png"));
    EXPECT_GT(fraction(draw->surface(), rectOf(*t, "Canvas/VictoryPanel/Info/TxtTitle"), whiteText), 0.08);
    EXPECT_GT(fraction(draw->surface(), rectOf(*t, "Canvas/VictoryPanel/Buttons/BtnNextIdle"), green), 0.4);
}
