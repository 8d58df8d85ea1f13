/*
 * Drives a simulated ad network by hand: a test subscribes a Recorder, makes load or show
 * requests, then moves time on with beginFrame, which is when the notices come out. A request can
 * change the network's state at once, such as using up a loaded video, but it never calls back
 * from inside itself. The log keeps delivery order, so most checks compare whole lists and catch
 * extra, absent or swapped notices together. Loads need init first, and init alone also starts the
 * loading of a rewarded video.
 */
#include "sdk/ads/ad_network.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sdk::ads::AdFormat;
using sdk::ads::AdNetwork;
using sdk::ads::AdNotices;
using sdk::ads::Availability;
using sdk::ads::NetworkConfig;

namespace {
// Subscribes and writes each notice's name into a log, in delivery order.
struct Recorder {
    // The callbacks built by notices() capture this Recorder's address, so it must not be copied
    // or moved once subscribed, and must live until the last beginFrame that can deliver to it.
    std::vector<std::string> seen;
    AdNotices notices() {
        AdNotices n;
        n.bannerLoaded = [this] { seen.push_back("bannerLoaded"); };
        n.bannerLoadFailed = [this](const sdk::ads::AdError&) { seen.push_back("bannerLoadFailed"); };
        n.interstitialReady = [this] { seen.push_back("interstitialReady"); };
        n.interstitialLoadFailed = [this](const sdk::ads::AdError&) { seen.push_back("interstitialLoadFailed"); };
        n.interstitialOpened = [this] { seen.push_back("interstitialOpened"); };
        n.interstitialShowSucceeded = [this] { seen.push_back("interstitialShowSucceeded"); };
        n.interstitialShowFailed = [this](const sdk::ads::AdError&) { seen.push_back("interstitialShowFailed"); };
        n.interstitialClosed = [this] { seen.push_back("interstitialClosed"); };
        // The flag becomes one of two words, so the log shows which way the availability changed.
        n.rewardedAvailabilityChanged = [this](bool a) { seen.push_back(a ? "available" : "unavailable"); };
        n.rewardedOpened = [this] { seen.push_back("rewardedOpened"); };
        n.rewardedStarted = [this] { seen.push_back("rewardedStarted"); };
        n.rewardedEnded = [this] { seen.push_back("rewardedEnded"); };
        // The placement name is kept so a test can tell that the name given to the show request
        // reached the reward: "Menu" logs "rewardedRewarded:Menu".
        n.rewardedRewarded = [this](const sdk::ads::Placement& p) {
            seen.push_back("rewardedRewarded:" + p.placementName);
        };
        n.rewardedClosed = [this] { seen.push_back("rewardedClosed"); };
        n.rewardedShowFailed = [this](const sdk::ads::AdError&) { seen.push_back("rewardedShowFailed"); };
        n.doRewardedLoaded = [this](const std::string& id) { seen.push_back("doLoaded:" + id); };
        n.doRewardedRewarded = [this](const std::string& id) { seen.push_back("doRewarded:" + id); };
        n.doRewardedClosed = [this](const std::string& id) { seen.push_back("doClosed:" + id); };
        n.doRewardedShowFailed = [this](const std::string& id, const sdk::ads::AdError&) {
            seen.push_back("doShowFailed:" + id);
        };
        return n;
    }
};

// The delay counts in the same unit as the beginFrame argument; with 0 a load is answered in the
// next frame.
NetworkConfig config(Availability a, float delay) {
    NetworkConfig c;
    c.availability = a;
    c.loadDelay = delay;
    return c;
}
}  // namespace

TEST(AdNetwork, LoadsAnswerAfterTheirDelayAtTheStartOfAFrame) {
    AdNetwork net(config(Availability::Always, 0.5f));
    Recorder r;
    net.subscribe(r.notices());
    net.init("5f0c1e9a");
    net.loadInterstitial();
    EXPECT_TRUE(r.seen.empty()) << "notices never arrive inside the request";
    net.beginFrame(0.25f);
    EXPECT_FALSE(net.isInterstitialReady());
    EXPECT_TRUE(r.seen.empty());
    // Two steps of 0.25 add up to exactly 0.5 in binary floating point, so this frame reaches the
    // delay with no rounding doubt.
    net.beginFrame(0.25f);
    EXPECT_TRUE(net.isInterstitialReady());
    EXPECT_TRUE(net.isRewardedVideoAvailable());
    // No call here asks for a rewarded video: "available" comes from init, and comes first because
    // init ran before loadInterstitial.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"available", "interstitialReady"}));
}

TEST(AdNetwork, AvailabilityDecidesEveryFill) {
    struct Case {
        Availability a;
        bool fills;
    };
    for (Case c : {Case{Availability::Always, true}, Case{Availability::None, false}}) {
        AdNetwork net(config(c.a, 0));
        Recorder r;
        net.subscribe(r.notices());
        net.init("5f0c1e9a");
        net.loadInterstitial();
        net.loadBanner("BANNER", "bottom");
        net.beginFrame(0.1f);
        EXPECT_EQ(net.isInterstitialReady(), c.fills);
        EXPECT_EQ(net.isRewardedVideoAvailable(), c.fills);
        // With no fill the rewarded video sends nothing, because its availability was false and
        // stays false; the two explicit loads each report their failure.
        std::vector<std::string> expected =
            c.fills ? std::vector<std::string>{"available", "interstitialReady", "bannerLoaded"}
                    : std::vector<std::string>{"interstitialLoadFailed", "bannerLoadFailed"};
        EXPECT_EQ(r.seen, expected);
    }
}

TEST(AdNetwork, RandomFillsRepeatForASeedAndMixBothOutcomes) {
    // One run makes 100 loads, one per frame, and turns the answers into a string of y and n.
    // Rewarded notices also reach the log and are skipped.
    auto run = [](std::uint64_t seed) {
        NetworkConfig c = config(Availability::Random, 0);
        c.seed = seed;
        AdNetwork net(c);
        Recorder r;
        net.subscribe(r.notices());
        net.init("5f0c1e9a");
        for (int i = 0; i < 100; ++i) {
            net.loadInterstitial();
            net.beginFrame(0.01f);
        }
        std::string pattern;
        for (auto& s : r.seen)
            if (s == "interstitialReady")
                pattern += 'y';
            else if (s == "interstitialLoadFailed")
                pattern += 'n';
        return pattern;
    };
    std::string a = run(7);
    // A length of 100 shows that each load got exactly one answer. The fixed seed makes the checks
    // for both letters below give the same result on each run.
    EXPECT_EQ(a.size(), 100u);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a.find('y'), std::string::npos);
    EXPECT_NE(a.find('n'), std::string::npos);
}

TEST(AdNetwork, HeadlessRewardedVideoCompletesAtOnceInNoticeOrder) {
    AdNetwork net(config(Availability::Always, 0));
    Recorder r;
    net.subscribe(r.notices());
    net.init("5f0c1e9a");
    // This frame delivers the video that init asked for; its "available" is then cleared so the
    // list below starts at the show.
    net.beginFrame(0.1f);
    r.seen.clear();
    net.showRewardedVideo("Menu");
    // The video is used up by the request itself, before its "unavailable" notice goes out in the
    // next frame.
    EXPECT_FALSE(net.isRewardedVideoAvailable());
    EXPECT_TRUE(r.seen.empty());
    net.beginFrame(0.1f);
    // With no presenter set, the whole show runs through in one frame. The replacement video is
    // not in this list even with a delay of 0: it is answered one frame later.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"unavailable", "rewardedOpened", "rewardedStarted", "rewardedEnded",
                                                "rewardedRewarded:Menu", "rewardedClosed"}));
    EXPECT_EQ(net.showCount(AdFormat::Rewarded), 1);
    // The next video loads again after the close.
    net.beginFrame(0.1f);
    EXPECT_TRUE(net.isRewardedVideoAvailable());
}

TEST(AdNetwork, PresentedVideoWaitsForItsCloseAndPaysOnlyWhenWatched) {
    for (bool watched : {true, false}) {
        AdNetwork net(config(Availability::Always, 0));
        Recorder r;
        std::vector<AdFormat> presented;
        // Once a presenter is set, the network hands it the show and keeps the video open until
        // finishShow is called.
        net.setPresenter([&](AdFormat f, const std::string&) { presented.push_back(f); });
        net.subscribe(r.notices());
        net.init("5f0c1e9a");
        net.beginFrame(0.1f);
        r.seen.clear();
        net.showRewardedVideo("Level");
        // Five frames show that time alone neither closes the video nor calls the presenter again.
        for (int i = 0; i < 5; ++i) net.beginFrame(0.1f);
        ASSERT_EQ(presented.size(), 1u);
        EXPECT_TRUE(net.showing());
        EXPECT_EQ(r.seen.back(), "rewardedStarted");
        net.finishShow(watched);
        net.beginFrame(0.1f);
        EXPECT_FALSE(net.showing());
        bool paid = std::find(r.seen.begin(), r.seen.end(), "rewardedRewarded:Level") != r.seen.end();
        // The reward depends on the argument of finishShow, while "rewardedClosed" arrives last in
        // both cases. Code that pays on the close therefore also pays for a video that was not
        // watched to its end.
        EXPECT_EQ(paid, watched);
        EXPECT_EQ(r.seen.back(), "rewardedClosed");
    }
}

TEST(AdNetwork, ShowsWithNothingLoadedFail) {
    AdNetwork net(config(Availability::None, 0));
    Recorder r;
    net.subscribe(r.notices());
    net.init("5f0c1e9a");
    net.showRewardedVideo();
    net.showInterstitial();
    net.showDemandOnlyRewardedVideo("unit-1");
    net.beginFrame(0.1f);
    // Each kind of show has its own failure notice, sent in request order, and the demand-only one
    // carries the id of its unit.
    EXPECT_EQ(r.seen,
              (std::vector<std::string>{"rewardedShowFailed", "interstitialShowFailed", "doShowFailed:unit-1"}));
    // A failed show does not count as shown.
    EXPECT_EQ(net.showCount(AdFormat::Rewarded), 0);
}

TEST(AdNetwork, InterstitialShownOnceUntilLoadedAgain) {
    AdNetwork net(config(Availability::Always, 0));
    Recorder r;
    net.subscribe(r.notices());
    net.init("5f0c1e9a");
    net.loadInterstitial();
    net.beginFrame(0.1f);
    r.seen.clear();
    // Both requests fall between two frames, so the first must use up the ad at once and not when
    // its notices are delivered.
    net.showInterstitial();
    net.showInterstitial();
    net.beginFrame(0.1f);
    // The second request finds the first one's ad already used up.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"interstitialOpened", "interstitialShowSucceeded", "interstitialClosed",
                                                "interstitialShowFailed"}));
    EXPECT_EQ(net.showCount(AdFormat::Interstitial), 1);
    EXPECT_FALSE(net.isInterstitialReady());
}

TEST(AdNetwork, DemandOnlyUnitsAreSeparatePerInstance) {
    AdNetwork net(config(Availability::Always, 0));
    Recorder r;
    net.subscribe(r.notices());
    net.init("5f0c1e9a");
    net.loadDemandOnlyRewardedVideo("unit-a");
    net.beginFrame(0.1f);
    EXPECT_TRUE(net.isDemandOnlyRewardedVideoAvailable("unit-a"));
    EXPECT_FALSE(net.isDemandOnlyRewardedVideoAvailable("unit-b"));
    r.seen.clear();
    net.showDemandOnlyRewardedVideo("unit-a");
    net.beginFrame(0.1f);
    // The show reports through the demand-only notices alone; no ordinary rewarded notice is mixed
    // in.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"doRewarded:unit-a", "doClosed:unit-a"}));
    EXPECT_FALSE(net.isDemandOnlyRewardedVideoAvailable("unit-a"));
}

TEST(AdNetwork, UnsubscribedListenersHearNothingMore) {
    AdNetwork net(config(Availability::Always, 0));
    Recorder a, b;
    int ida = net.subscribe(a.notices());
    net.subscribe(b.notices());
    net.init("5f0c1e9a");
    // The listener leaves after init but before the frame that delivers, so even the "available"
    // already on its way must not reach it.
    net.unsubscribe(ida);
    net.loadInterstitial();
    net.beginFrame(0.1f);
    EXPECT_TRUE(a.seen.empty());
    EXPECT_EQ(b.seen, (std::vector<std::string>{"available", "interstitialReady"}));
    EXPECT_EQ(net.subscriberCount(), 1);
}

TEST(AdNetwork, LoadsBeforeInitialisationFail) {
    AdNetwork net(config(Availability::Always, 0));
    Recorder r;
    net.subscribe(r.notices());
    // Availability is Always, so the failures below come only from init not having been called.
    // They are still reported by notice in the next frame, not dropped.
    net.loadInterstitial();
    net.loadBanner("BANNER", "bottom");
    net.beginFrame(0.1f);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"interstitialLoadFailed", "bannerLoadFailed"}));
    EXPECT_FALSE(net.validateIntegration());
    net.init("5f0c1e9a");
    EXPECT_TRUE(net.validateIntegration());
}
