// The game's own pictures drawn on several threads are the very pixels one thread draws: the
// menu, and a map while its water pours over lava, on a full 9:16 surface and on odd shapes
// (bars beside the view, heights that do not split into whole bands).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/solution_player.h"
#include "draw_support.h"
#include "engine/render/draw_system.h"
#include "engine/render/liquid_renderer.h"
#include "support/test_engine.h"

using namespace draw_test;

namespace {

struct Size {
    int w, h;
};
constexpr Size kSizes[] = {{720, 1280}, {541, 997}, {900, 700}};

int liquidsShown(eng::Engine& e) {
    int n = 0;
    e.forEachRoot([&](eng::GameObject& r) {
        for (auto* l : r.getComponentsInChildren<eng::LiquidRenderer>())
            if (l->gameObject().activeInHierarchy()) ++n;
    });
    return n;
}

// Draws the engine's current state at every size on 1 thread, then on 2, 3 and 4 (and back to
// 1), and reports every picture that is not the one-thread picture.
void expectSamePixelsOnAnyThreadCount(eng::Engine& e, const std::string& what) {
    auto* draw = eng::DrawSystem::of(e);
    ASSERT_TRUE(draw);
    for (const Size& size : kSizes) {
        draw->setSurfaceSize(size.w, size.h);
        draw->setDrawThreads(1);
        draw->drawNow();
        const eng::gfx::Surface one = draw->surface();
        // A picture with nothing in it would match trivially.
        ASSERT_GT(differing(one, eng::gfx::Surface(size.w, size.h), one.rect(), 0), size.w * size.h / 2);
        for (int threads : {2, 3, 4, 1, 4}) {
            draw->setDrawThreads(threads);
            draw->drawNow();
            EXPECT_EQ(differing(one, draw->surface(), one.rect(), 0), 0)
                << what << " at " << size.w << " x " << size.h << " on " << threads << " threads";
        }
    }
}

}  // namespace

TEST(DrawThreads, TheMenuAndAPouringMapAreTheSamePixelsOnAnyThreadCount) {
    {
        testing_support::TestEngine t;
        ASSERT_TRUE(t->loadSceneNow("MainMenu"));
        t->runSeconds(0.6f);
        expectSamePixelsOnAnyThreadCount(*t, "the menu");
    }
    // Level 97 by its stored solution: water over lava, caught while it pours.
    constexpr int kLevel = 97;
    std::string error;
    app::PlayerConfig cfg;
    auto info = app::inspectLevel(cfg, kLevel, error);
    ASSERT_TRUE(info) << error;
    ASSERT_FALSE(info->solution.empty());
    app::PullPlan plan;
    plan.pins = info->solution;
    bool checked = false;
    cfg.onFrame = [&](eng::Engine& e) {
        if (checked || e.time().time < 3.8) return;
        checked = true;
        EXPECT_GT(liquidsShown(e), 40) << "the pour is not on screen";
        expectSamePixelsOnAnyThreadCount(e, "level 97 pouring");
    };
    app::playLevel(cfg, kLevel, plan);
    EXPECT_TRUE(checked);
}
