#pragma once
#include <functional>
#include <string>

#include "engine/core/object.h"
#include "sdk/ads/ad_types.h"

// The game's side of the ad network: keeps an interstitial loaded and a banner hidden,
// and turns the close of a rewarded video into the reward the player asked for.
class AdsManager : public eng::Component {
public:
    static AdsManager* instance;
    // Issued by the ad network for this game (8 hex characters); from content/settings.json.
    static std::string appKey;
    // Demand-only unit identifiers, from the same settings file.
    static std::string demandOnlyInterstitialId;
    static std::string demandOnlyRewardedId;

    bool bannerOK = false;
    // The pending rewarded video's kind (at most one set; cleared by the next request).
    bool isPlusTurn = false;       // 0: another turn after a loss
    bool isX2Gold = false;         // 1: double the level's gold
    bool isSkipLevel = false;      // 2: skip the level
    bool isPlusHeartMain = false;  // 3: a heart from the menu

    // The kinds of rewarded video, the argument of ShowRewardedVideo.
    static constexpr int kPlusTurn = 0;   // another turn after a loss
    static constexpr int kX2Gold = 1;     // double the level's gold
    static constexpr int kSkipLevel = 2;  // skip the level
    static constexpr int kPlusHeart = 3;  // a heart from the menu

    // Told the kind of each rewarded video watched to its close; whoever pays that kind's reward
    // listens (the level, the menu). Returns an id for stopListening.
    using RewardListener = std::function<void(int kind)>;
    static int listenForRewards(RewardListener listener);
    static void stopListening(int id);

    // Requests a rewarded video of kind typeVd (0..3; any other kind shows one that pays nothing).
    void ShowRewardedVideo(int typeVd);
    void ShowInterstitial();
    void ShowBanner();
    void HideBanner();
    void LoadBanner();
    void LoadInterstitial();
    bool IsVideoRewardReady();
    bool isInterstitialReady();

    // Demand-only variants, addressed by instance identifier.
    void LoadDemandOnlyInterstitial(const std::string& instanceId);
    void ShowDemandOnlyInterstitial(const std::string& instanceId);
    void LoadDemandOnlyRewardedVideo(const std::string& instanceId);
    void ShowDemandOnlyRewardedVideo(const std::string& instanceId);

    // ---- notices of the ad network
    void BannerAdLoadedEvent();
    void BannerAdLoadFailedEvent(const sdk::ads::AdError& error);
    void BannerAdClickedEvent();
    void BannerAdScreenPresentedEvent();
    void BannerAdScreenDismissedEvent();
    void BannerAdLeftApplicationEvent();
    void InterstitialAdReadyEvent();
    void InterstitialAdLoadFailedEvent(const sdk::ads::AdError& error);
    void InterstitialAdShowSucceededEvent();
    void InterstitialAdShowFailedEvent(const sdk::ads::AdError& error);
    void InterstitialAdClickedEvent();
    void InterstitialAdOpenedEvent();
    void InterstitialAdClosedEvent();
    void InterstitialAdRewardedEvent();
    void RewardedVideoAvailabilityChangedEvent(bool available);
    void RewardedVideoAdOpenedEvent();
    void RewardedVideoAdStartedEvent();
    void RewardedVideoAdEndedEvent();
    void RewardedVideoAdClosedEvent();
    void RewardedVideoAdRewardedEvent(const sdk::ads::Placement& placement);
    void RewardedVideoAdShowFailedEvent(const sdk::ads::AdError& error);
    void RewardedVideoAdClickedEvent(const sdk::ads::Placement& placement);
    // Demand-only notices.
    void InterstitialAdReadyDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdLoadFailedDemandOnlyEvent(const std::string& instanceId, const sdk::ads::AdError& error);
    void InterstitialAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdClosedDemandOnlyEvent(const std::string& instanceId);
    void InterstitialAdShowFailedDemandOnlyEvent(const std::string& instanceId, const sdk::ads::AdError& error);
    void InterstitialAdClickedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdLoadFailedDemandOnlyEvent(const std::string& instanceId, const sdk::ads::AdError& error);
    void RewardedVideoAdOpenedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdClosedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdShowFailedDemandOnlyEvent(const std::string& instanceId, const sdk::ads::AdError& error);
    void RewardedVideoAdClickedDemandOnlyEvent(const std::string& instanceId);
    void RewardedVideoAdRewardedDemandOnlyEvent(const std::string& instanceId);

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    void onAppPause(bool paused) override;

private:
    void subscribe();
    // Pays the pending kind's reward when a rewarded video closes.
    void payReward();
    bool duplicate_ = false;
    int subscription_ = 0;  // id of our notice subscription, 0 when none
};
