#include <gtest/gtest.h>

#include "app/desktop_ads.h"
#include "draw_support.h"
#include "engine/render/draw_system.h"
#include "support/test_engine.h"

using namespace draw_test;
using sdk::ads::AdNetwork;
using testing_support::testData;
using testing_support::TestEngine;

namespace {

eng::WindowEvent pointer(eng::WindowEvent::Kind k, float x, float y) {
    eng::WindowEvent e;
    e.kind = k;
    e.pos = {x, y};
    return e;
}

struct Ads {
    TestEngine t{testData("engine/render/data")};
    AdNetwork* net = t->module<AdNetwork>();
    eng::DrawSystem* draw = eng::DrawSystem::of(*t);
    std::vector<std::string> heard;
    std::optional<app::AdOverlay> overlay;
    Ads() {
        addCamera(*t, {0, 0}, 8);
        net->setLoadDelay(0);
        net->init("test-key");
        sdk::ads::AdNotices n;
        n.rewardedRewarded = [this](const sdk::ads::Placement&) { heard.push_back("rewarded"); };
        n.rewardedClosed = [this] { heard.push_back("rewardedClosed"); };
        n.interstitialClosed = [this] { heard.push_back("interstitialClosed"); };
        net->subscribe(n);
        overlay.emplace(*net, *draw);
        for (int i = 0; i < 10 && !net->isRewardedVideoAvailable(); ++i) t->runFrames(1);
    }
    // A click as the window would send it, in surface pixels.
    void click(float x, float y) {
        overlay->handle(pointer(eng::WindowEvent::Kind::PointerDown, x, y));
        overlay->handle(pointer(eng::WindowEvent::Kind::PointerUp, x, y));
        t->runFrames(2);  // notices arrive at the start of a frame
    }
    // Real seconds of the ad, in the small steps frames bring.
    void watch(float seconds) {
        for (float t = 0; t < seconds; t += 0.1f) overlay->update(0.1f);
    }
    void clickClose() {
        float x, y, w, h;
        overlay->closeRect(x, y, w, h);
        click(x + w / 2, y + h / 2);
    }
};

}  // namespace

TEST(AdOverlay, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
    struct Case {
        float watched;
        std::vector<std::string> heard;
    };
    for (const Case& c : {Case{1.0f, {"rewardedClosed"}},
                          Case{app::AdOverlay::kRewardedSeconds + 0.1f, {"rewarded", "rewardedClosed"}}}) {
        SCOPED_TRACE(c.watched);
        Ads a;
        ASSERT_TRUE(a.net->isRewardedVideoAvailable());
        a.net->showRewardedVideo();
        ASSERT_TRUE(a.overlay->showing());
        // The pointer belongs to the ad while it shows: a press elsewhere is taken and does nothing.
        EXPECT_TRUE(a.overlay->handle(pointer(eng::WindowEvent::Kind::PointerDown, 100, 900)));
        a.overlay->handle(pointer(eng::WindowEvent::Kind::PointerUp, 100, 900));
        EXPECT_TRUE(a.overlay->showing());
        a.watch(c.watched);
        a.clickClose();
        EXPECT_FALSE(a.overlay->showing());
        EXPECT_EQ(a.heard, c.heard);
    }
}

TEST(AdOverlay, AnInterstitialClosesOnlyAfterItsCountdown) {
    Ads a;
    a.net->loadInterstitial();
    for (int i = 0; i < 10 && !a.net->isInterstitialReady(); ++i) a.t->runFrames(1);
    ASSERT_TRUE(a.net->isInterstitialReady());
    a.net->showInterstitial();
    ASSERT_TRUE(a.overlay->showing());
    a.watch(1.0f);
    EXPECT_FALSE(a.overlay->closable());
    a.clickClose();
    EXPECT_TRUE(a.overlay->showing());
    a.watch(app::AdOverlay::kInterstitialSeconds);
    EXPECT_TRUE(a.overlay->closable());
    a.clickClose();
    EXPECT_FALSE(a.overlay->showing());
    EXPECT_EQ(a.heard, std::vector<std::string>{"interstitialClosed"});
    EXPECT_FALSE(
        a.overlay->handle(pointer(eng::WindowEvent::Kind::PointerDown, 100, 900)));  // the game has the pointer again
}

TEST(AdOverlay, TheAdCoversTheWholeViewWithItsCountdownAndCloseButton) {
    Ads a;
    a.t->runFrames(1);
    a.draw->drawNow();
    const eng::gfx::Surface before = a.draw->surface();
    a.net->showRewardedVideo();
    a.watch(2.0f);
    a.draw->drawNow();
    ASSERT_TRUE(a.draw->saveCapture(captureDir() / "ad_rewarded.png"));
    const auto& s = a.draw->surface();
    // Nothing of the game shows through anywhere.
    EXPECT_GT(differing(before, s, s.rect(), 10), s.width() * s.height() * 9 / 10);
    float x, y, w, h;
    a.overlay->closeRect(x, y, w, h);
    const eng::gfx::IRect closeBox{static_cast<int>(x), static_cast<int>(y), static_cast<int>(w), static_cast<int>(h)};
    // A closable rewarded ad shows its grey close button with a white cross.
    EXPECT_GT(fraction(s, closeBox, [](auto p) { return near(p, {1, 1, 1, 1}, 20); }), 0.02);
    // The countdown line at the bottom reads in white.
    const eng::gfx::IRect line{0, 960, 720, 80};
    EXPECT_GT(fraction(s, line, [](auto p) { return near(p, {1, 1, 1, 1}, 20); }), 0.02);
}
