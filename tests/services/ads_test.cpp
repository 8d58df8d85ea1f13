/*
 * Runs the ad manager against the simulated network inside an engine with the Services scene
 * loaded. AdsScene prepares the player and the network; a test then asks AdsManager for an ad and
 * runs frames, so the network's notices come back and turn into hearts, gold, a level or a scene
 * change. Those results land in static fields of DataParam and LoadingScene, which outlive a
 * single engine, so they need a known value before they are compared. Rewarded videos are paid at
 * the close, not at the request or at the network's reward notice.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "data/DataParam.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "frontend/MenuController.h"
#include "level/GameController.h"
#include "level/LoadingScene.h"
#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics_service.h"
#include "services/AdsManager.h"
#include "support/test_engine.h"

using sdk::ads::AdFormat;
using sdk::ads::AdNetwork;
using sdk::ads::Availability;
using testing_support::testData;
using testing_support::TestEngine;

namespace {
// The engine owns the module that net points to, so the pointer is good only as long as t lives.
struct AdsScene {
    TestEngine t{testData("services/data")};
    AdNetwork* net = nullptr;
    explicit AdsScene(Availability a = Availability::Always, float loadDelay = 0) {
        net = t->module<AdNetwork>();
        // Fill and delay must be set before the scene loads, because the manager makes its first
        // load requests when it starts.
        net->setAvailability(a);
        net->setLoadDelay(loadDelay);
        t->prefs().setString("username", "Quenwyl");
        // Gives the player one heart, the starting point for the heart counts below. It has to be
        // stored before the load, as the game takes it over while starting.
        t->prefs().setInt("counthealth", 1);
        // An ASSERT cannot be used here: it returns from the function, which a constructor does
        // not allow.
        EXPECT_TRUE(t->loadSceneNow("Services"));
        // Lets the start code run and, with a delay of 0, the first ads arrive, so a video is
        // ready when the constructor returns.
        t->runFrames(3);
        // The level start's own event is not what these tests look at.
        t->module<sdk::analytics::AnalyticsService>()->clearEvents();
    }
    std::vector<std::string> events() { return t->module<sdk::analytics::AnalyticsService>()->eventNames(); }
};
}  // namespace

TEST(AdsRewards, EachKindFromRequestToReward) {
    struct Case {
        int kind;
        std::vector<std::string> events;
        // Totals after the payment, not amounts added: the player starts with 1 heart, 0 gold and
        // level index 0.
        int hearts, gold, level;
        bool toPlayScene;
    };
    // Kinds 0 and 3 send the same event and both give a heart; only the move to the play scene
    // tells them apart.
    const Case cases[] = {
        {0, {"Watch_ads_extraplay"}, 2, 0, 0, true},   // another turn
        {1, {"Watch_ads_x2Gold"}, 1, 100, 0, false},   // the level's gold once more
        {2, {"Watch_ads_skiplevel"}, 1, 0, 1, true},   // the next level
        {3, {"Watch_ads_extraplay"}, 2, 0, 0, false},  // a heart in the menu
        {7, {}, 1, 0, 0, false},                       // shown, pays nothing
    };
    for (const Case& c : cases) {
        // A new scene for each case resets the totals, so one case's reward does not add to the
        // next.
        AdsScene s;
        ASSERT_NE(AdsManager::instance, nullptr);
        ASSERT_TRUE(AdsManager::instance->IsVideoRewardReady());
        // Static, so a "PlayGame" left by an earlier case would pass for this one's result.
        LoadingScene::scenes.clear();
        AdsManager::instance->ShowRewardedVideo(c.kind);
        EXPECT_EQ(s.net->showCount(AdFormat::Rewarded), 1) << c.kind;
        EXPECT_TRUE(s.events().empty()) << "nothing is paid before the close";
        // With no presenter the video opens, ends and closes by itself in these frames, and the
        // close pays.
        s.t->runFrames(2);
        EXPECT_EQ(s.events(), c.events) << c.kind;
        EXPECT_EQ(DataParam::healthcount, c.hearts) << c.kind;
        EXPECT_EQ(DataParam::totalGold, c.gold) << c.kind;
        EXPECT_EQ(DataParam::currentlevel, c.level) << c.kind;
        EXPECT_EQ(LoadingScene::scenes == "PlayGame", c.toPlayScene) << c.kind;
    }
}

TEST(AdsRewards, KindFlagsFollowTheLastRequestAndStaySetAfterTheClose) {
    AdsScene s;
    auto* ads = AdsManager::instance;
    struct Case {
        int kind;
        bool plusTurn, x2Gold, skipLevel, plusHeart;
    };
    // Each request clears the flags of the one before it, so at most one is set. A kind without a
    // flag, such as -1 or 4, leaves all four false.
    for (Case c : {Case{0, true, false, false, false}, Case{1, false, true, false, false},
                   Case{2, false, false, true, false}, Case{3, false, false, false, true},
                   Case{-1, false, false, false, false}, Case{4, false, false, false, false}}) {
        s.net->setAvailability(Availability::None);  // requests only; no video plays
        ads->ShowRewardedVideo(c.kind);
        EXPECT_EQ(ads->isPlusTurn, c.plusTurn) << c.kind;
        EXPECT_EQ(ads->isX2Gold, c.x2Gold) << c.kind;
        EXPECT_EQ(ads->isSkipLevel, c.skipLevel) << c.kind;
        EXPECT_EQ(ads->isPlusHeartMain, c.plusHeart) << c.kind;
    }
    s.net->setAvailability(Availability::Always);
    s.t->runFrames(2);
    ads->ShowRewardedVideo(1);
    s.t->runFrames(2);
    EXPECT_TRUE(ads->isX2Gold) << "cleared by the next request only";
}

TEST(AdsRewards, NoVideoThenAVideoPaysOnlyTheLaterKind) {
    AdsScene s(Availability::None);
    eng::LogCapture log;
    // The request sets kind 3 as pending though no video can be shown. The later request for kind
    // 0 must replace it, or both would be paid.
    AdsManager::instance->ShowRewardedVideo(3);
    s.t->runFrames(3);
    EXPECT_TRUE(log.contains("no rewarded video available"));
    EXPECT_EQ(s.net->showCount(AdFormat::Rewarded), 0);
    EXPECT_EQ(DataParam::healthcount, 1);

    s.net->setAvailability(Availability::Always);
    s.t->runSeconds(1.0f);  // the network asks its sources again
    ASSERT_TRUE(AdsManager::instance->IsVideoRewardReady());
    AdsManager::instance->ShowRewardedVideo(0);
    s.t->runFrames(2);
    EXPECT_EQ(s.events(), std::vector<std::string>{"Watch_ads_extraplay"});
    // One heart plus one for kind 0 makes 2; a 3 would mean that the earlier request was paid as
    // well.
    EXPECT_EQ(DataParam::healthcount, 2) << "PlusTurn, once";
    EXPECT_EQ(LoadingScene::scenes, "PlayGame");
}

TEST(AdsRewards, TheCloseAlonePaysAndAFailedShowPaysNothing) {
    AdsScene s;
    // A player who closes the video early still gets the gold.
    s.net->setPresenter([](AdFormat, const std::string&) {});
    AdsManager::instance->ShowRewardedVideo(1);
    s.t->runFrames(5);
    EXPECT_TRUE(s.events().empty()) << "still on screen";
    // Set before the close, because the network looks for its next video after it; the failed show
    // further down needs that there is none.
    s.net->setAvailability(Availability::None);  // no video after this one
    // False means not watched to the end. The network then sends no reward notice, only the close,
    // and the gold is paid all the same.
    s.net->finishShow(false);
    s.t->runFrames(1);
    EXPECT_EQ(s.events(), std::vector<std::string>{"Watch_ads_x2Gold"});
    EXPECT_EQ(DataParam::totalGold, 100);

    // A show the network cannot complete: logged, nothing paid, the kind stays pending.
    s.net->setPresenter({});
    eng::LogCapture log;
    AdsManager::instance->ShowRewardedVideo(2);
    // The manager has just recorded kind 2. Asking the network directly brings its show-failed
    // notice, whether or not the manager passed its own request on.
    s.net->showRewardedVideo();
    s.t->runFrames(3);
    EXPECT_TRUE(log.contains("rewarded video failed to show"));
    EXPECT_EQ(s.events().size(), 1u);
    EXPECT_EQ(DataParam::currentlevel, 0);
    EXPECT_TRUE(AdsManager::instance->isSkipLevel);
}

TEST(AdsInterstitial, NothingLoadedStartsALoadAndTheNextRequestShowsIt) {
    AdsScene s(Availability::Always, 0.5f);
    s.t->runSeconds(1.0f);
    ASSERT_TRUE(AdsManager::instance->isInterstitialReady()) << "loaded at start";
    AdsManager::instance->ShowInterstitial();
    EXPECT_EQ(s.net->showCount(AdFormat::Interstitial), 1);
    // Counted from here so that the loads made at start do not matter to the checks below.
    int loads = s.net->loadRequests(AdFormat::Interstitial);
    s.t->runFrames(2);
    EXPECT_EQ(s.net->loadRequests(AdFormat::Interstitial), loads + 1) << "a close loads the next";

    // A request while that load is under way shows nothing and loads once more.
    AdsManager::instance->ShowInterstitial();
    EXPECT_EQ(s.net->showCount(AdFormat::Interstitial), 1);
    // One load came from the close and one from this request, which found no ad ready yet.
    EXPECT_EQ(s.net->loadRequests(AdFormat::Interstitial), loads + 2);
    s.t->runSeconds(1.0f);
    AdsManager::instance->ShowInterstitial();
    EXPECT_EQ(s.net->showCount(AdFormat::Interstitial), 2);
}

TEST(AdsBanner, LoadedHiddenAtStartAndLoadedAgainAfterAFailure) {
    AdsScene s(Availability::Always, 0.2f);
    EXPECT_EQ(s.net->bannerLoadRequests(), 1);
    EXPECT_EQ(s.net->bannerEdge(), "bottom");
    s.t->runSeconds(0.5f);
    auto* ads = AdsManager::instance;
    EXPECT_TRUE(ads->bannerOK);
    // A loaded banner stays hidden until ShowBanner is called.
    EXPECT_FALSE(s.net->bannerVisible());
    ads->ShowBanner();
    EXPECT_TRUE(s.net->bannerVisible());
    ads->HideBanner();
    EXPECT_FALSE(s.net->bannerVisible());

    s.net->setAvailability(Availability::None);
    ads->LoadBanner();
    s.t->runSeconds(0.5f);
    EXPECT_FALSE(ads->bannerOK);
    ads->ShowBanner();
    // One load at start, one from LoadBanner and one from ShowBanner. The failure itself starts no
    // load, or the count would be higher.
    EXPECT_EQ(s.net->bannerLoadRequests(), 3) << "no banner to show: load one";
}

TEST(AdsStart, KeysAndTheAdvertiserIdReachTheLogMasked) {
    // Opened before the scene, since the keys are logged while it starts.
    eng::LogCapture log;
    // The key is static and may still hold a value from an earlier test; emptied, it has to come
    // from the scene loaded next.
    AdsManager::appKey.clear();
    AdsScene s;
    EXPECT_EQ(AdsManager::appKey, "9c3e7b21");
    EXPECT_TRUE(s.net->initialized());
    EXPECT_TRUE(s.net->adaptersDebug());
    std::string id = s.net->advertiserId();
    bool sawKey = false;
    // No line may hold a key or the advertiser id in full. At least one line must show the app key
    // masked, with asterisks before its last four characters, so logging nothing does not pass.
    for (auto& line : log.lines()) {
        EXPECT_EQ(line.find("9c3e7b21"), std::string::npos) << line;
        EXPECT_EQ(line.find(id), std::string::npos) << line;
        EXPECT_EQ(line.find("TESTKEY0000000000000000000000ZZ9"), std::string::npos) << line;
        if (line.find("****7b21") != std::string::npos) sawKey = true;
    }
    EXPECT_TRUE(sawKey);
    EXPECT_TRUE(log.contains(id.substr(id.size() - 4)));
    AdsManager::appKey.clear();
}

TEST(AdsStart, PauseAndResumeReachTheNetwork) {
    AdsScene s;
    s.t->notifyPause(true);
    EXPECT_TRUE(s.net->paused());
    s.t->notifyPause(false);
    EXPECT_FALSE(s.net->paused());
}

TEST(AdsDemandOnly, LoadAndShowByInstance) {
    AdsScene s;
    eng::LogCapture log;
    auto* ads = AdsManager::instance;
    ads->LoadDemandOnlyRewardedVideo(AdsManager::demandOnlyRewardedId);
    ads->LoadDemandOnlyInterstitial(AdsManager::demandOnlyInterstitialId);
    s.t->runFrames(2);
    ads->ShowDemandOnlyRewardedVideo(AdsManager::demandOnlyRewardedId);
    // This is not the unit loaded above, so the show must fail: a load for one id does not serve
    // another.
    ads->ShowDemandOnlyInterstitial("pinfold-ad-0000000000000000/0000000000");
    s.t->runFrames(2);
    EXPECT_EQ(s.net->showCount(AdFormat::RewardedDemandOnly), 1);
    EXPECT_EQ(s.net->showCount(AdFormat::InterstitialDemandOnly), 0) << "that unit never loaded";
    EXPECT_TRUE(log.contains("demand-only rewarded video rewarded: " + AdsManager::demandOnlyRewardedId));
    // The manager logs this reward but does not run it through the kinds, so no event goes out.
    EXPECT_TRUE(s.events().empty()) << "demand-only videos pay nothing";
}
