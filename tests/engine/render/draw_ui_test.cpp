#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "draw_support.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/render/draw_system.h"
#include "engine/render/looks.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "support/test_engine.h"

using namespace draw_test;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

struct Popup {
    TestEngine t{testData("engine/render/data")};
    eng::DrawSystem* draw = nullptr;
    eng::GameObject* panel = nullptr;
    eng::Text* caption = nullptr;
    eng::GameObject* button = nullptr;
    Popup() {
        eng::GameObject* canvas = t->createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        panel = t->createObject("Panel", canvas);
        auto* img = panel->addComponent<eng::Image>();
        img->size = {560, 600};
        img->color = {0.12f, 0.14f, 0.24f, 1};
        img->cornerRadius = 30;
        eng::GameObject* title = t->createObject("Title", panel);
        caption = title->addComponent<eng::Text>();
        caption->text = "Victory!";
        caption->fontSize = 64;
        caption->pos = {0, 200};
        caption->size = {480, 100};
        button = t->createObject("BtnNext", panel);
        auto* face = button->addComponent<eng::Image>();
        face->pos = {0, -180};
        face->size = {300, 110};
        face->color = {0.25f, 0.72f, 0.33f, 1};
        button->addComponent<eng::Button>();
        draw = eng::DrawSystem::of(*t);
    }
    eng::gfx::IRect screenRect(const eng::GameObject& o) const {
        eng::UiRect r = eng::UiSystem::current()->screenRectOf(o);
        const auto v = draw->view();
        return {v.x + static_cast<int>(r.min.x), v.y + v.h - static_cast<int>(r.min.y + r.size.y),
                static_cast<int>(r.size.x), static_cast<int>(r.size.y)};
    }
};

}  // namespace

TEST(UiDrawing, APanelCaptionIsDrawnInsideItsTextBox) {
    Popup s;
    s.t->runFrames(1);
    ASSERT_TRUE(s.draw->saveCapture(captureDir() / "ui_popup.png"));
    const eng::gfx::Surface with = s.draw->surface();
    const auto textBox = s.screenRect(*s.caption->gameObject().parent()->find("Title"));
    s.caption->text = "";
    s.draw->drawNow();
    const eng::gfx::Surface without = s.draw->surface();
    // Glyphs (white with a dark rim) cover a good part of the caption's box and nothing of it
    // changes outside the box.
    const int changed = differing(with, without, textBox, 24);
    EXPECT_GT(changed, textBox.w * textBox.h / 12);
    EXPECT_EQ(differing(with, without, with.rect(), 24), changed);
    EXPECT_GT(fraction(with, textBox, [](auto p) { return near(p, {1, 1, 1, 1}, 10); }), 0.05);
}

TEST(UiDrawing, AHeldButtonShowsItsPressedLookAndLetsGoOfIt) {
    Popup s;
    s.t->runFrames(1);
    const auto box = s.screenRect(*s.button);
    s.draw->drawNow();
    const eng::gfx::Surface up = s.draw->surface();
    auto* in = s.t->module<eng::Input>();
    const eng::Vec2 c = eng::UiSystem::current()->screenRectOf(*s.button).center();
    in->pointerDown(c.x, c.y);
    s.t->runFrames(1);
    ASSERT_TRUE(s.button->getComponent<eng::Button>()->pressed());
    s.draw->drawNow();
    const eng::gfx::Surface down = s.draw->surface();
    EXPECT_GT(differing(up, down, box, 16), box.w * box.h / 20);
    in->pointerUp(c.x, c.y);
    s.t->runFrames(2);
    s.draw->drawNow();
    EXPECT_EQ(differing(up, s.draw->surface(), box, 2), 0);
}

TEST(UiDrawing, APosesTintColoursTheWidgetAndEverythingOnIt) {
    // A plain card held faded to a quarter, its green and blue halved, with a spot on it. Each
    // channel of a patch then lies a quarter of the way from what is behind it to the tinted
    // colour: on the card's own face, and on the spot it carries (drawn with the card's face
    // left out, so that what is behind the spot is the backdrop).
    const double keep[] = {1.0, 0.5, 0.5};
    const double alpha = 0.25;
    using Channel = std::uint8_t (*)(eng::gfx::Pixel);
    const Channel channels[] = {eng::gfx::pixelR, eng::gfx::pixelG, eng::gfx::pixelB};
    for (const bool onTheSpot : {false, true}) {
        SCOPED_TRACE(onTheSpot ? "the spot on the card" : "the card's face");
        TestEngine t{testData("engine/render/data")};
        eng::GameObject* canvas = t->createObject("Canvas");
        canvas->addComponent<eng::Canvas>();
        eng::GameObject* card = t->createObject("Card", canvas);
        auto* face = card->addComponent<eng::Image>();
        face->size = {240, 240};
        face->color = {0.95f, 0.85f, 0.3f, onTheSpot ? 0.0f : 1.0f};
        auto* spot = t->createObject("Spot", card)->addComponent<eng::Image>();
        spot->size = {100, 100};
        spot->color = {0.9f, 0.9f, 0.95f, 1};
        auto* anim = card->addComponent<eng::Animator>();
        anim->controller = "Anim/FadedPanel";
        eng::DrawSystem* draw = eng::DrawSystem::of(*t);
        t->runFrames(1);
        ASSERT_EQ(anim->currentStateName(), "Faded");
        draw->drawNow();
        const eng::gfx::Surface faded = draw->surface();
        anim->setEnabled(false);
        draw->drawNow();
        const eng::gfx::Surface plain = draw->surface();
        card->setActive(false);
        draw->drawNow();
        const eng::gfx::Surface bare = draw->surface();

        // The card is centred in the 720 x 1280 view; the spot on its middle.
        const eng::gfx::IRect r = onTheSpot ? eng::gfx::IRect{340, 620, 40, 40} : eng::gfx::IRect{250, 530, 40, 40};
        for (int c = 0; c < 3; ++c) {
            auto mean = [&](const eng::gfx::Surface& surf) {
                double sum = 0;
                for (int y = r.y; y < r.y + r.h; ++y)
                    for (int x = r.x; x < r.x + r.w; ++x) sum += channels[c](surf.at(x, y));
                return sum / (r.w * r.h);
            };
            const double behind = mean(bare), own = mean(plain);
            SCOPED_TRACE("channel " + std::to_string(c));
            ASSERT_GT(std::fabs(own - behind), 20.0) << "the patch shows the widget over its backdrop";
            EXPECT_NEAR(mean(faded), behind + alpha * (keep[c] * own - behind), 3.0);
        }
    }
}

TEST(UiDrawing, ASurfaceOfAnotherShapeGetsBarsAroundTheNineBySixteenView) {
    struct Case {
        int w, h;
        eng::gfx::IRect view;
    };
    const Case cases[] = {
        {1000, 1000, {218, 0, 563, 1000}},  // wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},    // tall: bars above and below
        {720, 1280, {0, 0, 720, 1280}},     // exact: no bars
    };
    for (const Case& c : cases) {
        Popup s;
        s.draw->setSurfaceSize(c.w, c.h);
        s.t->runFrames(1);
        s.draw->drawNow();
        const auto& surf = s.draw->surface();
        const auto v = s.draw->view();
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        EXPECT_EQ(v.x, c.view.x);
        EXPECT_EQ(v.y, c.view.y);
        EXPECT_EQ(v.w, c.view.w);
        EXPECT_EQ(v.h, c.view.h);
        // Input's screen is the view, so pointer and layout agree with what is drawn.
        EXPECT_EQ(s.t->module<eng::Input>()->screenSize(),
                  (eng::Vec2{static_cast<float>(v.w), static_cast<float>(v.h)}));
        auto bar = [](auto p) { return near(p, eng::looks::Library::shared().theme().letterbox, 2); };
        const eng::gfx::IRect bars[] = {{0, 0, v.x, c.h},
                                        {v.right(), 0, c.w - v.right(), c.h},
                                        {0, 0, c.w, v.y},
                                        {0, v.bottom(), c.w, c.h - v.bottom()}};
        for (const auto& b : bars) {
            if (!b.empty()) {
                EXPECT_EQ(fraction(surf, b, bar), 1.0);
            }
        }
        EXPECT_LT(fraction(surf, v, bar), 0.01);
        // The panel is centred in the view, not in the surface.
        const auto panel = s.screenRect(*s.panel);
        EXPECT_NEAR(panel.x + panel.w / 2.0, v.x + v.w / 2.0, 2.0);
        EXPECT_NEAR(panel.y + panel.h / 2.0, v.y + v.h / 2.0, 2.0);
        // The view's bottom-left window pixel is the screen's origin.
        EXPECT_EQ(s.draw->windowToScreen({static_cast<float>(v.x), static_cast<float>(v.bottom())}), (eng::Vec2{0, 0}));
        if (c.w == 1000) s.draw->saveCapture(captureDir() / "letterbox_wide.png");
    }
}
