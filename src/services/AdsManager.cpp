/*
 * Connects the game to the ad network module: requests go out through the Load, Show and Hide
 * methods, and results come back as notices that subscribe() routes to the event handlers. A few
 * handlers act: they track whether a banner is loaded, load the next interstitial after a close,
 * and pay for a closed rewarded video; the others only log. For a reward, ShowRewardedVideo
 * records the kind in flags, and the close notice reads them and tells the registered listeners.
 * The first manager created does this work, while a duplicate stays idle. Each request looks the
 * network up anew and copes with there being none.
 */
#include "services/AdsManager.h"

#include <map>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "sdk/ads/ad_network.h"
#include "services/GameSettings.h"
#include "services/TrackingManager.h"

// Static, so these outlive any one manager: a manager created later finds the keys already filled
// in, while instance is cleared by the onDestroy of its holder.
AdsManager* AdsManager::instance = nullptr;
std::string AdsManager::appKey;
std::string AdsManager::demandOnlyInterstitialId;
std::string AdsManager::demandOnlyRewardedId;

namespace {
using sdk::ads::AdError;
using sdk::ads::Placement;

// Null when no engine is current or it has no ad network module, so every caller checks the
// result. It is looked up on each use, which leaves no pointer here to go stale.
sdk::ads::AdNetwork* network() {
    auto* engine = eng::Engine::current();
    return engine ? engine->module<sdk::ads::AdNetwork>() : nullptr;
}
void say(const std::string& m) { eng::log::info("ads: " + m); }
// Code 3 with description "no fill" gives "code 3, no fill".
std::string describe(const AdError& e) { return "code " + std::to_string(e.code) + ", " + e.description; }
// An amount of 5, reward name "coins" and placement "menu" give "reward 5 coins at menu".
std::string describe(const Placement& p) {
    return "reward " + std::to_string(p.rewardAmount) + " " + p.rewardName + " at " + p.placementName;
}
constexpr const char* kEngineVersion = "pinfold engine 1.0";

// The map is built on first call, so it is ready even for a caller that runs during static
// initialization. Its keys are ordered, so listeners are told in the order they registered.
std::map<int, AdsManager::RewardListener>& rewardListeners() {
    static std::map<int, AdsManager::RewardListener> listeners;
    return listeners;
}
// Ids count up from 1 and are not handed out again after stopListening, so an old id cannot remove
// a newer listener.
int nextListener = 1;

// Each listener alive when the notice goes out is told once; one may stop listening meanwhile.
void raiseReward(int kind) {
    // The ids are copied first because a listener may register or remove others while it runs,
    // which could break a direct walk over the map. With listeners 1, 2 and 3, if 1 removes 2,
    // then 1 and 3 are told. One added during the round waits for the next reward.
    std::vector<int> ids;
    for (auto& [id, l] : rewardListeners()) ids.push_back(id);
    for (int id : ids) {
        auto it = rewardListeners().find(id);
        // The second test skips an empty function, as calling one would throw.
        if (it != rewardListeners().end() && it->second) it->second(kind);
    }
}
}  // namespace

int AdsManager::listenForRewards(RewardListener listener) {
    const int id = nextListener++;
    rewardListeners()[id] = std::move(listener);
    return id;
}

// Erasing an id that is not registered does nothing, so stopping twice is harmless.
void AdsManager::stopListening(int id) { rewardListeners().erase(id); }

void AdsManager::onCreate() {
    // A false result means another manager already holds instance. The flag then makes onStart and
    // onAppPause return early, so a duplicate neither subscribes nor starts the network a second
    // time.
    if (!eng::keepFirstInstance(instance, this)) {
        duplicate_ = true;
        return;
    }
    // The keys outlive the scene; the settings are read again only for one still missing.
    if (!appKey.empty() && !demandOnlyInterstitialId.empty() && !demandOnlyRewardedId.empty()) return;
    GameSettings s = GameSettings::read();
    // Each key is filled only while empty, so a value set earlier wins over the settings file.
    if (appKey.empty()) appKey = s.adAppKey;
    if (demandOnlyInterstitialId.empty()) demandOnlyInterstitialId = s.demandOnlyInterstitialId;
    if (demandOnlyRewardedId.empty()) demandOnlyRewardedId = s.demandOnlyRewardedId;
}

void AdsManager::onStart() {
    if (duplicate_) return;
    auto* net = network();
    say("starting the ad network with app key " + eng::log::mask(appKey));
    // Without a network the manager stays unsubscribed, and later requests do nothing beyond
    // logging.
    if (!net) {
        eng::log::warn("ads: no ad network installed; no ads this run");
        return;
    }
    say("advertiser id " + eng::log::mask(net->advertiserId()));
    net->validateIntegration();
    say(std::string("engine version ") + kEngineVersion);
    // Subscribing comes before init and the first loads, so that notices raised during those calls
    // already reach the handlers.
    subscribe();
    net->init(appKey);
    net->setAdaptersDebug(true);
    net->validateIntegration();
    // The banner is requested and hidden at once, so it is at hand but out of sight until
    // ShowBanner.
    LoadBanner();
    HideBanner();
    // Loads the first interstitial; after this one, InterstitialAdClosedEvent asks for the next
    // each time one closes.
    LoadInterstitial();
}

void AdsManager::onDestroy() {
    // The subscribed callbacks hold a bare pointer to this object, so they must be withdrawn
    // before it goes. A duplicate has no subscription and skips this.
    if (subscription_ != 0)
        if (auto* net = network()) net->unsubscribe(subscription_);
    subscription_ = 0;
    // The check keeps a duplicate that is being destroyed from clearing the pointer to the manager
    // in use.
    if (instance == this) instance = nullptr;
}

void AdsManager::onAppPause(bool paused) {
    // The first manager already passes the change on, so a duplicate would report each pause and
    // resume twice.
    if (duplicate_) return;
    say(std::string("app ") + (paused ? "paused" : "resumed"));
    if (auto* net = network()) net->onApplicationPause(paused);
}

void AdsManager::subscribe() {
    auto* net = network();
    // A second call while subscribed must do nothing: it would overwrite the stored id, and the
    // first subscription could no longer be ended.
    if (!net || subscription_ != 0) return;
    // Each callback only forwards to the member of matching purpose, so behaviour is changed in
    // the handlers below and not here. A new notice needs both a handler and an entry in this
    // table.
    sdk::ads::AdNotices n;
    // The subscription ends in onDestroy, so `this` is alive whenever a notice arrives.
    n.bannerLoaded = [this] { BannerAdLoadedEvent(); };
    n.bannerLoadFailed = [this](const AdError& e) { BannerAdLoadFailedEvent(e); };
    n.bannerClicked = [this] { BannerAdClickedEvent(); };
    n.bannerScreenPresented = [this] { BannerAdScreenPresentedEvent(); };
    n.bannerScreenDismissed = [this] { BannerAdScreenDismissedEvent(); };
    n.bannerLeftApplication = [this] { BannerAdLeftApplicationEvent(); };
    n.interstitialReady = [this] { InterstitialAdReadyEvent(); };
    n.interstitialLoadFailed = [this](const AdError& e) { InterstitialAdLoadFailedEvent(e); };
    n.interstitialShowSucceeded = [this] { InterstitialAdShowSucceededEvent(); };
    n.interstitialShowFailed = [this](const AdError& e) { InterstitialAdShowFailedEvent(e); };
    n.interstitialClicked = [this] { InterstitialAdClickedEvent(); };
    n.interstitialOpened = [this] { InterstitialAdOpenedEvent(); };
    n.interstitialClosed = [this] { InterstitialAdClosedEvent(); };
    n.interstitialRewarded = [this] { InterstitialAdRewardedEvent(); };
    n.rewardedAvailabilityChanged = [this](bool a) { RewardedVideoAvailabilityChangedEvent(a); };
    n.rewardedOpened = [this] { RewardedVideoAdOpenedEvent(); };
    n.rewardedStarted = [this] { RewardedVideoAdStartedEvent(); };
    n.rewardedEnded = [this] { RewardedVideoAdEndedEvent(); };
    n.rewardedClosed = [this] { RewardedVideoAdClosedEvent(); };
    n.rewardedRewarded = [this](const Placement& p) { RewardedVideoAdRewardedEvent(p); };
    n.rewardedShowFailed = [this](const AdError& e) { RewardedVideoAdShowFailedEvent(e); };
    n.rewardedClicked = [this](const Placement& p) { RewardedVideoAdClickedEvent(p); };
    // The demand-only notices also carry the identifier of the unit they concern, since several
    // units may be in use at once.
    n.doInterstitialReady = [this](const std::string& id) { InterstitialAdReadyDemandOnlyEvent(id); };
    n.doInterstitialLoadFailed = [this](const std::string& id, const AdError& e) {
        InterstitialAdLoadFailedDemandOnlyEvent(id, e);
    };
    n.doInterstitialOpened = [this](const std::string& id) { InterstitialAdOpenedDemandOnlyEvent(id); };
    n.doInterstitialClosed = [this](const std::string& id) { InterstitialAdClosedDemandOnlyEvent(id); };
    n.doInterstitialShowFailed = [this](const std::string& id, const AdError& e) {
        InterstitialAdShowFailedDemandOnlyEvent(id, e);
    };
    n.doInterstitialClicked = [this](const std::string& id) { InterstitialAdClickedDemandOnlyEvent(id); };
    n.doRewardedLoaded = [this](const std::string& id) { RewardedVideoAdLoadedDemandOnlyEvent(id); };
    n.doRewardedLoadFailed = [this](const std::string& id, const AdError& e) {
        RewardedVideoAdLoadFailedDemandOnlyEvent(id, e);
    };
    n.doRewardedOpened = [this](const std::string& id) { RewardedVideoAdOpenedDemandOnlyEvent(id); };
    n.doRewardedClosed = [this](const std::string& id) { RewardedVideoAdClosedDemandOnlyEvent(id); };
    n.doRewardedShowFailed = [this](const std::string& id, const AdError& e) {
        RewardedVideoAdShowFailedDemandOnlyEvent(id, e);
    };
    n.doRewardedClicked = [this](const std::string& id) { RewardedVideoAdClickedDemandOnlyEvent(id); };
    n.doRewardedRewarded = [this](const std::string& id) { RewardedVideoAdRewardedDemandOnlyEvent(id); };
    // The id is kept for onDestroy. Zero stands for no subscription, both there and in the guard
    // above.
    subscription_ = net->subscribe(std::move(n));
}

// ---- requests

void AdsManager::ShowRewardedVideo(int typeVd) {
    // All four flags are assigned, so one left from the previous request is cleared. A request of
    // kind 2 after one of kind 0 turns isPlusTurn off and isSkipLevel on. Kind 7 leaves all four
    // off, and payReward then does nothing. They are set before the video is shown because the
    // close notice carries no kind and relies on them.
    isPlusTurn = typeVd == 0;
    isX2Gold = typeVd == 1;
    isSkipLevel = typeVd == 2;
    isPlusHeartMain = typeVd == 3;
    say("rewarded video requested, kind " + std::to_string(typeVd));
    auto* net = network();
    if (net && net->isRewardedVideoAvailable()) {
        net->showRewardedVideo();
    } else {
        say("no rewarded video available");
    }
}

void AdsManager::ShowInterstitial() {
    say("interstitial requested");
    auto* net = network();
    // When none is ready this call only starts a load. The ready notice just logs, so the ad is
    // not shown late, and the caller has to ask again.
    if (net && net->isInterstitialReady()) {
        net->showInterstitial();
    } else {
        say("no interstitial ready; loading one");
        LoadInterstitial();
    }
}

void AdsManager::LoadInterstitial() {
    say("loading an interstitial");
    if (auto* net = network()) net->loadInterstitial();
}

void AdsManager::LoadBanner() {
    if (auto* net = network()) net->loadBanner("BANNER", "bottom");
}

void AdsManager::ShowBanner() {
    // bannerOK follows the latest loaded or failed notice. While it is false this asks for a new
    // load and does not call displayBanner.
    if (bannerOK) {
        if (auto* net = network()) net->displayBanner();
    } else {
        LoadBanner();
    }
}

void AdsManager::HideBanner() {
    if (auto* net = network()) net->hideBanner();
}

// Also false when there is no network, so a caller can use it alone to decide whether to offer a
// video.
bool AdsManager::IsVideoRewardReady() {
    auto* net = network();
    return net && net->isRewardedVideoAvailable();
}

// Asks the network each time and keeps no copy, so the answer cannot lag behind the notices.
bool AdsManager::isInterstitialReady() {
    auto* net = network();
    return net && net->isInterstitialReady();
}

void AdsManager::LoadDemandOnlyInterstitial(const std::string& id) {
    say("loading demand-only interstitial " + id);
    if (auto* net = network()) net->loadDemandOnlyInterstitial(id);
}
void AdsManager::ShowDemandOnlyInterstitial(const std::string& id) {
    auto* net = network();
    // Readiness is checked for this identifier alone. Unlike ShowInterstitial, a miss starts no
    // load, so the caller must call LoadDemandOnlyInterstitial first and wait for its ready
    // notice.
    if (net && net->isDemandOnlyInterstitialReady(id))
        net->showDemandOnlyInterstitial(id);
    else
        say("demand-only interstitial " + id + " not ready");
}
void AdsManager::LoadDemandOnlyRewardedVideo(const std::string& id) {
    say("loading demand-only rewarded video " + id);
    if (auto* net = network()) net->loadDemandOnlyRewardedVideo(id);
}
void AdsManager::ShowDemandOnlyRewardedVideo(const std::string& id) {
    auto* net = network();
    // As with the demand-only interstitial, a miss is only logged and loading is left to the
    // caller.
    if (net && net->isDemandOnlyRewardedVideoAvailable(id))
        net->showDemandOnlyRewardedVideo(id);
    else
        say("demand-only rewarded video " + id + " not available");
}

// ---- notices that act

void AdsManager::RewardedVideoAdClosedEvent() {
    say("rewarded video closed");
    // The close notice is what pays; RewardedVideoAdRewardedEvent only logs, so moving the payment
    // there as well would pay twice.
    payReward();
}

void AdsManager::payReward() {
    // The first set flag decides; the flags stay set until the next request.
    auto* tracking = TrackingManager::instance;
    // Tracking is optional: without a TrackingManager the view is not counted but the reward still
    // goes out. The count comes before the listeners run, so it does not depend on what they do.
    // After ShowRewardedVideo(1), for example, the second branch reports "x2Gold" and the
    // listeners get kind 1.
    if (isPlusTurn) {
        if (tracking) tracking->WatchAds("extraplay");
        raiseReward(kPlusTurn);
    } else if (isX2Gold) {
        if (tracking) tracking->WatchAds("x2Gold");
        raiseReward(kX2Gold);
    } else if (isSkipLevel) {
        if (tracking) tracking->WatchAds("skiplevel");
        raiseReward(kSkipLevel);
    } else if (isPlusHeartMain) {
        if (tracking) tracking->WatchAds("extraplay");
        raiseReward(kPlusHeart);
    }
}

void AdsManager::InterstitialAdClosedEvent() {
    say("interstitial closed");
    // The shown interstitial is used up, so the next one is requested now to have time to load
    // before it is wanted.
    LoadInterstitial();
}

void AdsManager::BannerAdLoadedEvent() {
    say("banner loaded");
    // From here on ShowBanner displays the banner and no longer asks for a load.
    bannerOK = true;
}

void AdsManager::BannerAdLoadFailedEvent(const AdError& error) {
    say("banner failed to load: " + describe(error));
    // Sends the next ShowBanner back to loading; nothing retries before that call.
    bannerOK = false;
}

// ---- notices that only log

void AdsManager::BannerAdClickedEvent() { say("banner clicked"); }
void AdsManager::BannerAdScreenPresentedEvent() { say("banner screen presented"); }
void AdsManager::BannerAdScreenDismissedEvent() { say("banner screen dismissed"); }
void AdsManager::BannerAdLeftApplicationEvent() { say("banner left the application"); }
void AdsManager::InterstitialAdReadyEvent() { say("interstitial ready"); }
// No retry is made here. The next ShowInterstitial that finds none ready starts a new load.
void AdsManager::InterstitialAdLoadFailedEvent(const AdError& e) { say("interstitial failed to load: " + describe(e)); }
void AdsManager::InterstitialAdShowSucceededEvent() { say("interstitial shown"); }
void AdsManager::InterstitialAdShowFailedEvent(const AdError& e) { say("interstitial failed to show: " + describe(e)); }
void AdsManager::InterstitialAdClickedEvent() { say("interstitial clicked"); }
void AdsManager::InterstitialAdOpenedEvent() { say("interstitial opened"); }
void AdsManager::InterstitialAdRewardedEvent() { say("interstitial rewarded"); }
// The state is logged but not stored, as IsVideoRewardReady asks the network directly.
void AdsManager::RewardedVideoAvailabilityChangedEvent(bool available) {
    say(std::string("rewarded video ") + (available ? "available" : "unavailable"));
}
void AdsManager::RewardedVideoAdOpenedEvent() { say("rewarded video opened"); }
void AdsManager::RewardedVideoAdStartedEvent() { say("rewarded video started"); }
void AdsManager::RewardedVideoAdEndedEvent() { say("rewarded video ended"); }
void AdsManager::RewardedVideoAdRewardedEvent(const Placement& p) { say("rewarded video rewarded: " + describe(p)); }
// Pays nothing, since payReward runs only from the close notice.
void AdsManager::RewardedVideoAdShowFailedEvent(const AdError& e) {
    say("rewarded video failed to show: " + describe(e));
}
void AdsManager::RewardedVideoAdClickedEvent(const Placement& p) { say("rewarded video clicked: " + describe(p)); }

void AdsManager::InterstitialAdReadyDemandOnlyEvent(const std::string& id) {
    say("demand-only interstitial ready: " + id);
}
void AdsManager::InterstitialAdLoadFailedDemandOnlyEvent(const std::string& id, const AdError& e) {
    say("demand-only interstitial " + id + " failed to load: " + describe(e));
}
void AdsManager::InterstitialAdOpenedDemandOnlyEvent(const std::string& id) {
    say("demand-only interstitial opened: " + id);
}
// Starts no new load, unlike InterstitialAdClosedEvent; whoever uses the unit asks for the next
// one.
void AdsManager::InterstitialAdClosedDemandOnlyEvent(const std::string& id) {
    say("demand-only interstitial closed: " + id);
}
void AdsManager::InterstitialAdShowFailedDemandOnlyEvent(const std::string& id, const AdError& e) {
    say("demand-only interstitial " + id + " failed to show: " + describe(e));
}
void AdsManager::InterstitialAdClickedDemandOnlyEvent(const std::string& id) {
    say("demand-only interstitial clicked: " + id);
}
void AdsManager::RewardedVideoAdLoadedDemandOnlyEvent(const std::string& id) {
    say("demand-only rewarded video loaded: " + id);
}
void AdsManager::RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& id, const AdError& e) {
    say("demand-only rewarded video " + id + " failed to load: " + describe(e));
}
void AdsManager::RewardedVideoAdOpenedDemandOnlyEvent(const std::string& id) {
    say("demand-only rewarded video opened: " + id);
}
// Does not go through payReward: the kind flags belong to ShowRewardedVideo, and a demand-only
// video does not set them.
void AdsManager::RewardedVideoAdClosedDemandOnlyEvent(const std::string& id) {
    say("demand-only rewarded video closed: " + id);
}
void AdsManager::RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& id, const AdError& e) {
    say("demand-only rewarded video " + id + " failed to show: " + describe(e));
}
void AdsManager::RewardedVideoAdClickedDemandOnlyEvent(const std::string& id) {
    say("demand-only rewarded video clicked: " + id);
}
// Reward listeners are not told of demand-only videos; this notice leaves only a log line.
void AdsManager::RewardedVideoAdRewardedDemandOnlyEvent(const std::string& id) {
    say("demand-only rewarded video rewarded: " + id);
}
