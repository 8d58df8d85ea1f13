#include <gtest/gtest.h>

#include <cmath>

#include "draw_support.h"
#include "engine/render/draw_system.h"
#include "engine/render/liquid.h"
#include "engine/render/liquid_renderer.h"
#include "engine/render/renderer.h"
#include "support/test_engine.h"

using namespace draw_test;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

constexpr float kOrtho = 8;
constexpr int kW = 720, kH = 1280;

// A block of particles, spaced so that drawn one by one they would leave background between them.
void pour(eng::Engine& e, const std::string& liquid, eng::Vec2 min, eng::Vec2 max, float radius, float spacing) {
    eng::GameObject* pool = e.createObject(liquid + "Pool");
    for (float y = min.y + radius; y <= max.y - radius + 1e-4f; y += spacing)
        for (float x = min.x + radius; x <= max.x - radius + 1e-4f; x += spacing) {
            eng::GameObject* p = e.createObject("p", pool);
            p->transform().setPosition({x, y, 0});
            auto* lr = p->addComponent<eng::LiquidRenderer>();
            lr->liquid = liquid;
            lr->radius = radius;
        }
}

struct Pools {
    TestEngine t{testData("engine/render/data")};
    eng::DrawSystem* draw = nullptr;
    const eng::Vec2 waterMin{-3.2f, -1.0f}, waterMax{-0.8f, 1.0f};
    const eng::Vec2 lavaMin{0.8f, -1.0f}, lavaMax{3.2f, 1.0f};
    Pools() {
        addCamera(*t, {0, 0}, kOrtho);
        pour(*t, "water", waterMin, waterMax, 0.06f, 0.15f);
        pour(*t, "lava", lavaMin, lavaMax, 0.06f, 0.15f);
        draw = eng::DrawSystem::of(*t);
    }
    eng::gfx::IRect inner(eng::Vec2 mn, eng::Vec2 mx) const {
        // Inset past the wobbly edge of the surface.
        return worldRect(mn + eng::Vec2{0.15f, 0.15f}, mx - eng::Vec2{0.15f, 0.15f}, {0, 0}, kOrtho, kW, kH);
    }
};

}  // namespace

TEST(LiquidDrawing, EachLiquidIsOneSurfaceInItsOwnColourAndNothingSpillsBetween) {
    Pools s;
    s.t->runFrames(2);
    ASSERT_TRUE(s.draw->saveCapture(captureDir() / "liquids.png"));
    const auto& surf = s.draw->surface();
    ASSERT_EQ(surf.width(), kW);
    // Particles 0.15 apart with radius 0.06 would leave gaps of background if drawn as balls.
    EXPECT_GT(fraction(surf, s.inner(s.waterMin, s.waterMax), waterish), 0.98);
    EXPECT_GT(fraction(surf, s.inner(s.lavaMin, s.lavaMax), lavaish), 0.98);
    EXPECT_LT(fraction(surf, s.inner(s.waterMin, s.waterMax), lavaish), 0.01);
    EXPECT_LT(fraction(surf, s.inner(s.lavaMin, s.lavaMax), waterish), 0.01);
    // The strip between the pools and the area above them stay background.
    auto gap = worldRect({-0.6f, -1.0f}, {0.6f, 1.0f}, {0, 0}, kOrtho, kW, kH);
    auto above = worldRect({-3.2f, 1.4f}, {3.2f, 3.0f}, {0, 0}, kOrtho, kW, kH);
    for (const auto& r : {gap, above}) {
        EXPECT_LT(fraction(surf, r, waterish), 0.01);
        EXPECT_LT(fraction(surf, r, lavaish), 0.01);
    }
}

// A liquid is one surface, drawn where the first of its particles sorts and made of all of them:
// a box sorted among its particles lies over the whole liquid, one sorted before lies under it.
TEST(LiquidDrawing, ALiquidDrawsWhereItsFirstParticleSortsWithEveryParticle) {
    TestEngine t{testData("engine/render/data")};
    addCamera(*t, {0, 0}, kOrtho);
    auto box = [&](eng::Vec2 centre, eng::Vec2 size, int order, eng::Color c) {
        eng::GameObject* o = t->createObject("box");
        o->transform().setPosition({centre.x, centre.y, 0});
        auto* r = o->addComponent<eng::Renderer>();
        r->size = size;
        r->sortingOrder = order;
        r->color = c;
    };
    box({0, 0}, {7, 3}, 1, {1, 0, 0, 1});
    const eng::Vec2 min{-3.2f, -1.0f}, max{3.2f, 1.0f};
    pour(*t, "water", min, max, 0.06f, 0.15f);
    // The left half's particles sort before the green box, the right half's after it.
    t->forEachRoot([](eng::GameObject& root) {
        for (auto* lr : root.getComponentsInChildren<eng::LiquidRenderer>())
            lr->sortingOrder = lr->transform().position().x < 0 ? 2 : 6;
    });
    box({2, 0}, {1, 1}, 4, {0, 1, 0, 1});
    t->runFrames(2);
    auto* draw = eng::DrawSystem::of(*t);
    for (int threads : {1, 4}) {
        draw->setDrawThreads(threads);
        draw->drawNow();
        const auto& surf = draw->surface();
        auto rect = [](eng::Vec2 mn, eng::Vec2 mx) { return worldRect(mn, mx, {0, 0}, kOrtho, kW, kH); };
        auto greenish = [](eng::gfx::Pixel p) {
            return eng::gfx::pixelG(p) > 150 && eng::gfx::pixelR(p) < 110 && eng::gfx::pixelB(p) < 110;
        };
        auto reddish = [](eng::gfx::Pixel p) { return eng::gfx::pixelR(p) > 150 && eng::gfx::pixelG(p) < 90; };
        EXPECT_GT(fraction(surf, rect({-3.0f, -0.8f}, {-0.2f, 0.8f}), waterish), 0.98) << threads << " threads";
        EXPECT_GT(fraction(surf, rect({0.2f, -0.8f}, {1.3f, 0.8f}), waterish), 0.98) << threads << " threads";
        EXPECT_GT(fraction(surf, rect({1.6f, -0.4f}, {2.4f, 0.4f}), greenish), 0.95) << threads << " threads";
        EXPECT_GT(fraction(surf, rect({-3.0f, 1.25f}, {3.0f, 1.4f}), reddish), 0.95) << threads << " threads";
    }
}

TEST(LiquidDrawing, WaterAndLavaMoveOverTimeButNeitherFlashes) {
    Pools s;
    s.draw->setSurfaceSize(360, 640);  // half size: enough to see the texture, quick to draw often
    auto region = [&](eng::Vec2 mn, eng::Vec2 mx) {
        return worldRect(mn + eng::Vec2{0.15f, 0.15f}, mx - eng::Vec2{0.15f, 0.15f}, {0, 0}, kOrtho, 360, 640);
    };
    const eng::gfx::IRect rects[2] = {region(s.waterMin, s.waterMax), region(s.lavaMin, s.lavaMax)};
    s.draw->drawNow();
    eng::gfx::Surface first = s.draw->surface();
    // Two seconds of frames: the texture must change (they tell apart by motion too), and the
    // brightness of each pool may not swing up and down more than three times a second.
    std::vector<double> mean[2];
    for (int f = 0; f < 120; ++f) {
        s.t->runFrames(1);
        s.draw->drawNow();
        for (int k = 0; k < 2; ++k) mean[k].push_back(meanBrightness(s.draw->surface(), rects[k]));
    }
    for (int k = 0; k < 2; ++k) {
        EXPECT_GT(differing(first, s.draw->surface(), rects[k]), rects[k].w * rects[k].h / 50)
            << "liquid " << k << " stands still";
        int swings = 0, dir = 0;
        double anchor = mean[k][0];
        for (double m : mean[k]) {
            // A flash is a swing of more than 4% of full brightness.
            if (m > anchor + 10 && dir <= 0) {
                ++swings;
                dir = 1;
                anchor = m;
            } else if (m < anchor - 10 && dir >= 0) {
                ++swings;
                dir = -1;
                anchor = m;
            } else if ((dir > 0 && m > anchor) || (dir < 0 && m < anchor))
                anchor = m;
        }
        EXPECT_LE(swings, 12) << "liquid " << k << " flashes";  // 2 s at no more than 3 flashes (6 swings) a second
    }
}

TEST(LiquidDrawing, WaterAndLavaDifferInTextureNotOnlyInHue) {
    Pools s;
    s.t->runFrames(1);
    s.draw->drawNow();
    const auto& surf = s.draw->surface();
    // Compare brightness spread inside each pool: lava carries dark crust over a bright body,
    // water is an even body with thin light lines, so the spreads differ clearly.
    auto spread = [&](const eng::gfx::IRect& r) {
        double m = meanBrightness(surf, r), v = 0;
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) {
                auto p = surf.at(x, y);
                double b = (eng::gfx::pixelR(p) + eng::gfx::pixelG(p) + eng::gfx::pixelB(p)) / 3.0 - m;
                v += b * b;
            }
        return std::sqrt(v / (static_cast<double>(r.w) * r.h));
    };
    double water = spread(s.inner(s.waterMin, s.waterMax)), lava = spread(s.inner(s.lavaMin, s.lavaMax));
    EXPECT_GT(lava, water * 1.5);
    EXPECT_GT(water, 2.0);  // water is not a flat fill either
}

TEST(LiquidDrawing, BandsOnSeveralThreadsPaintExactlyWhatOneThreadPaints) {
    TestEngine t{testData("engine/render/data")};
    ASSERT_TRUE(t->loadSceneNow("Showcase"));
    t->runSeconds(0.5f);
    auto* draw = eng::DrawSystem::of(*t);
    draw->setDrawThreads(1);
    draw->drawNow();
    const eng::gfx::Surface one = draw->surface();
    draw->setDrawThreads(4);
    draw->drawNow();
    EXPECT_EQ(differing(one, draw->surface(), one.rect(), 0), 0);
}

TEST(LiquidDrawing, AnySplitIntoBandsPaintsWhatTheWholeClipPaints) {
    // Each band makes the field and noise rows it reads: a band edge on any row, a band of one
    // row, a band past the layer's end, both shadings and several field cell sizes.
    using eng::gfx::LiquidShading;
    const eng::gfx::IRect clip{0, 10, 300, 220};
    for (const LiquidShading shading : {LiquidShading::Rippled, LiquidShading::Crusted})
        for (const float radius : {2.5f, 5.0f, 9.0f}) {
            eng::gfx::LiquidLayer layer;
            layer.shading = shading;
            layer.radius = radius;
            layer.time = 3.7f;
            // A heap with ragged edges and a few loose drops, one past the clip's top.
            for (int i = 0; i < 160; ++i) {
                const float x = 40 + static_cast<float>((i * 37) % 190) + 0.3f * static_cast<float>(i % 7);
                const float y = 60 + static_cast<float>((i * 53) % 120) + 0.45f * static_cast<float>(i % 5);
                layer.particles.push_back({x, y});
            }
            layer.particles.push_back({20.5f, 4.0f});
            layer.particles.push_back({280.25f, 225.5f});
            eng::gfx::Surface whole(320, 260);
            whole.fill(eng::gfx::packPixel(30, 40, 50));
            eng::gfx::LiquidDrawer drawer;
            drawer.draw(whole, clip, layer);
            const eng::gfx::Surface untouched = [] {
                eng::gfx::Surface s(320, 260);
                s.fill(eng::gfx::packPixel(30, 40, 50));
                return s;
            }();
            ASSERT_GT(differing(whole, untouched, whole.rect(), 0), 5000) << "the heap is drawn";
            for (const int rows : {1, 2, 3, 5, 7, 24, 37, 300}) {
                eng::gfx::Surface banded(320, 260);
                banded.fill(eng::gfx::packPixel(30, 40, 50));
                eng::gfx::LiquidDrawer::Rows scratch;
                for (int y = 0; y < banded.height(); y += rows)
                    drawer.shade(banded, eng::gfx::IRect{0, y, 320, rows}.intersect(clip), scratch);
                EXPECT_EQ(differing(whole, banded, whole.rect(), 0), 0)
                    << (shading == LiquidShading::Rippled ? "rippled" : "crusted") << ", radius " << radius
                    << ", bands of " << rows << " rows";
            }
        }
}
