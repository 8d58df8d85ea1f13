#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "sdk/ads/ad_types.h"

namespace sdk::ads {

// Whether the simulated network has something to show when asked.
enum class Availability {
    None,    // every load fails, no rewarded video ever becomes available
    Always,  // every load succeeds after the load delay
    Random,  // each load succeeds with fillRate (seeded, so runs repeat)
};
// "none", "always", "random"; nullopt-like fallback: Always for an unknown word.
Availability availabilityFromName(const std::string& name);

struct NetworkConfig {
    Availability availability = Availability::Always;
    float loadDelay = 1.0f;  // seconds of frame time from a load request to its notice
    float fillRate = 0.5f;   // chance of a fill under Availability::Random
    std::uint64_t seed = 1;
};

enum class AdFormat { Rewarded, Interstitial, RewardedDemandOnly, InterstitialDemandOnly };

// The notices a subscriber wants; empty functions are skipped.
struct AdNotices {
    std::function<void()> bannerLoaded;
    std::function<void(const AdError&)> bannerLoadFailed;
    std::function<void()> bannerClicked;
    std::function<void()> bannerScreenPresented;
    std::function<void()> bannerScreenDismissed;
    std::function<void()> bannerLeftApplication;
    std::function<void()> interstitialReady;
    std::function<void(const AdError&)> interstitialLoadFailed;
    std::function<void()> interstitialShowSucceeded;
    std::function<void(const AdError&)> interstitialShowFailed;
    std::function<void()> interstitialClicked;
    std::function<void()> interstitialOpened;
    std::function<void()> interstitialClosed;
    std::function<void()> interstitialRewarded;
    std::function<void(bool)> rewardedAvailabilityChanged;
    std::function<void()> rewardedOpened;
    std::function<void()> rewardedStarted;
    std::function<void()> rewardedEnded;
    std::function<void()> rewardedClosed;
    std::function<void(const Placement&)> rewardedRewarded;
    std::function<void(const AdError&)> rewardedShowFailed;
    std::function<void(const Placement&)> rewardedClicked;
    // Demand-only notices carry the instance identifier.
    std::function<void(const std::string&)> doInterstitialReady;
    std::function<void(const std::string&, const AdError&)> doInterstitialLoadFailed;
    std::function<void(const std::string&)> doInterstitialOpened;
    std::function<void(const std::string&)> doInterstitialClosed;
    std::function<void(const std::string&, const AdError&)> doInterstitialShowFailed;
    std::function<void(const std::string&)> doInterstitialClicked;
    std::function<void(const std::string&)> doRewardedLoaded;
    std::function<void(const std::string&, const AdError&)> doRewardedLoadFailed;
    std::function<void(const std::string&)> doRewardedOpened;
    std::function<void(const std::string&)> doRewardedClosed;
    std::function<void(const std::string&, const AdError&)> doRewardedShowFailed;
    std::function<void(const std::string&)> doRewardedClicked;
    std::function<void(const std::string&)> doRewardedRewarded;
};

// A stand-in ad network. Requests are answered by notices that wait in a queue and are
// delivered at the start of a frame on the main thread, as a real network's callbacks would
// be marshalled. Shown ads finish at once unless a presenter is installed (the desktop's
// overlay, or a test), which calls finishShow when the player closes the ad.
class AdNetwork : public eng::EngineModule {
public:
    explicit AdNetwork(NetworkConfig cfg = {});

    void configure(const NetworkConfig& cfg);
    const NetworkConfig& config() const { return cfg_; }
    void setAvailability(Availability a) { cfg_.availability = a; }
    void setLoadDelay(float s) { cfg_.loadDelay = s; }

    // ---- what the adapter asks of the network
    void init(const std::string& appKey);
    bool initialized() const { return initialized_; }
    void onApplicationPause(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    const std::string& advertiserId() const { return advertiserId_; }
    // Checks the integration and logs the result; true when initialised with a well-formed key.
    bool validateIntegration() const;
    void setAdaptersDebug(bool on) { adaptersDebug_ = on; }
    bool adaptersDebug() const { return adaptersDebug_; }

    void loadBanner(const std::string& size, const std::string& edge);
    void displayBanner();
    void hideBanner();
    bool bannerVisible() const { return bannerVisible_; }
    const std::string& bannerEdge() const { return bannerEdge_; }

    void loadInterstitial();
    bool isInterstitialReady() const { return interstitialReady_; }
    void showInterstitial();

    bool isRewardedVideoAvailable() const { return rewardedAvailable_; }
    void showRewardedVideo(const std::string& placement = "DefaultRewardedVideo");

    void loadDemandOnlyInterstitial(const std::string& instanceId);
    bool isDemandOnlyInterstitialReady(const std::string& instanceId) const;
    void showDemandOnlyInterstitial(const std::string& instanceId);
    void loadDemandOnlyRewardedVideo(const std::string& instanceId);
    bool isDemandOnlyRewardedVideoAvailable(const std::string& instanceId) const;
    void showDemandOnlyRewardedVideo(const std::string& instanceId);

    // ---- subscribers; returns an id for unsubscribe
    int subscribe(AdNotices notices);
    void unsubscribe(int id);
    int subscriberCount() const { return static_cast<int>(subscribers_.size()); }

    // ---- presenting
    // Called when an ad starts showing; the network then waits for finishShow. An empty
    // presenter (the default, headless) finishes every show at once, watched to the end.
    using Presenter = std::function<void(AdFormat format, const std::string& placementOrId)>;
    void setPresenter(Presenter p) { presenter_ = std::move(p); }
    bool showing() const { return showing_; }
    // Ends the ad on screen: watchedToEnd decides whether the rewarded notice comes before the close.
    void finishShow(bool watchedToEnd);

    // Counters for tests and summaries.
    int showCount(AdFormat f) const;
    int loadRequests(AdFormat f) const;
    int bannerLoadRequests() const { return bannerLoads_; }

    void beginFrame(float dt) override;

private:
    struct Pending {
        double due;  // network time at which the notice is delivered
        std::function<void()> fire;
    };
    bool fill();
    void post(float delay, std::function<void()> fire);
    // Calls one notice on every live subscriber (only from a delivered notice).
    template <class F, class... A>
    void deliver(F AdNotices::*member, const A&... args) {
        std::vector<int> ids;
        for (auto& kv : subscribers_) ids.push_back(kv.first);
        for (int id : ids) {
            auto it = subscribers_.find(id);
            if (it != subscribers_.end() && it->second.*member) (it->second.*member)(args...);
        }
    }
    void scheduleRewardedLoad();
    void completeShow(bool watchedToEnd);

    NetworkConfig cfg_;
    std::mt19937_64 rng_;
    std::string advertiserId_;
    double now_ = 0;
    std::deque<Pending> queue_;
    std::map<int, AdNotices> subscribers_;
    int nextId_ = 1;
    bool initialized_ = false;
    bool paused_ = false;
    bool adaptersDebug_ = false;
    std::string appKey_;

    bool bannerLoaded_ = false;
    bool bannerVisible_ = false;
    std::string bannerEdge_;
    bool interstitialReady_ = false;
    bool interstitialLoading_ = false;
    bool rewardedAvailable_ = false;
    bool rewardedLoading_ = false;
    std::map<std::string, bool> doInterstitials_;  // instance id -> ready
    std::map<std::string, bool> doRewarded_;

    Presenter presenter_;
    bool showing_ = false;
    AdFormat showingFormat_ = AdFormat::Rewarded;
    std::string showingWhat_;

    std::map<AdFormat, int> shows_;
    std::map<AdFormat, int> loads_;
    int bannerLoads_ = 0;
};

}  // namespace sdk::ads
