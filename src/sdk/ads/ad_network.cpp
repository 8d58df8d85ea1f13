/*
 * Simulates an ad network on frame time: requests update state at once and post closures to a
 * queue, and beginFrame runs the due ones, which deliver notices to the subscribers. Rewarded
 * videos load by themselves from init on and again after each close, while the other formats load
 * on request and cannot fill before init. The four full-screen formats share one showing slot
 * (showing_, showingFormat_, showingWhat_), so one ad is up at a time. A show ends in
 * completeShow, reached directly when there is no presenter and through finishShow otherwise.
 */
#include "sdk/ads/ad_network.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "engine/core/log.h"

namespace sdk::ads {
namespace {
const AdError kNoFill{508, "Load Fail - No fill"};
// Also answers a show refused because another ad is up, even if the requested one is ready.
const AdError kNoAds{509, "Show Fail - No ads to show"};
const AdError kNotInitialised{510, "Load Fail - Network not initialised"};
// A rewarded video that did not fill is asked for again after this long at least.
constexpr float kRewardedRetry = 0.5f;
}  // namespace

Availability availabilityFromName(const std::string& name) {
    if (name == "none") return Availability::None;
    if (name == "random") return Availability::Random;
    return Availability::Always;
}

namespace {
// A stable, made-up identifier in the usual 8-4-4-4-12 form. Made with the network, not when it
// is asked for: the adapter asks in the play scene's first frame.
std::string advertiserIdFor(std::uint64_t seed) {
    // A generator of its own: the identifier depends on the seed alone and takes no draws from the
    // one fill() uses.
    std::mt19937_64 g(seed ^ 0x5eedf00dULL);
    // The text takes 36 characters and a terminator, 37 in all.
    char buf[40];
    auto a = g(), b = g();
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(a >> 32),
                  static_cast<unsigned>(a & 0xffff), static_cast<unsigned>((a >> 16) & 0xffff),
                  static_cast<unsigned>(b >> 48), static_cast<unsigned long long>(b & 0xffffffffffffULL));
    return buf;
}
}  // namespace

AdNetwork::AdNetwork(NetworkConfig cfg) : cfg_(cfg), rng_(cfg.seed), advertiserId_(advertiserIdFor(cfg.seed)) {}

// Restarts the random sequence but keeps the queue, loaded ads and subscribers. Loads already
// waiting keep their due time, yet fill by the new settings, because fill() reads cfg_ when they
// fire.
void AdNetwork::configure(const NetworkConfig& cfg) {
    cfg_ = cfg;
    rng_.seed(cfg.seed);
    advertiserId_ = advertiserIdFor(cfg.seed);
}

bool AdNetwork::fill() {
    switch (cfg_.availability) {
        case Availability::None:
            return false;
        case Availability::Always:
            return true;
        case Availability::Random: {
            std::uniform_real_distribution<float> d(0.0f, 1.0f);
            // The draw starts at 0 and the comparison is strict, so a fillRate of 0 never fills.
            // Only this case advances rng_.
            return d(rng_) < cfg_.fillRate;
        }
    }
    return false;
}

void AdNetwork::post(float delay, std::function<void()> fire) {
    // A negative delay counts as zero, and even a zero delay waits for a beginFrame, so callers
    // get no notice inside their own call.
    queue_.push_back({now_ + std::max(0.0f, delay), std::move(fire)});
}

void AdNetwork::beginFrame(float dt) {
    now_ += dt;
    // Only what is due now; notices posted by the handlers wait for the next frame.
    std::vector<std::function<void()>> due;
    // Due entries are taken out before any runs, because a handler may post and so invalidate the
    // iterators. They run in posting order, not by due time: posted with delays 1 and 0.5 and both
    // overdue after a 2 second frame, the first posted still goes first.
    for (auto it = queue_.begin(); it != queue_.end();) {
        // The small slack lets a sum of frame times that rounds just short of the due time still
        // count.
        if (it->due <= now_ + 1e-9) {
            due.push_back(std::move(it->fire));
            it = queue_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& f : due) f();
}

int AdNetwork::subscribe(AdNotices notices) {
    // Ids grow and are not reused, so the map's order, which deliver follows, is the order of
    // subscription.
    int id = nextId_++;
    subscribers_.emplace(id, std::move(notices));
    return id;
}
void AdNetwork::unsubscribe(int id) { subscribers_.erase(id); }

void AdNetwork::init(const std::string& appKey) {
    // A later call still replaces the key, but only the first starts the rewarded loading. The
    // key's form is not checked here.
    appKey_ = appKey;
    if (initialized_) return;
    initialized_ = true;
    scheduleRewardedLoad();
}

bool AdNetwork::validateIntegration() const {
    // The unsigned char parameter matters: isxdigit is undefined for negative values other than
    // EOF. Upper and lower case both pass, as in "1a2B3c4D".
    bool keyOk = appKey_.size() == 8 &&
                 std::all_of(appKey_.begin(), appKey_.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
    if (!initialized_)
        eng::log::info("ad network: integration check: not initialised yet");
    else if (!keyOk)
        eng::log::warn("ad network: integration check: the app key is not 8 hexadecimal characters");
    else
        eng::log::info("ad network: integration check: ok");
    return initialized_ && keyOk;
}

// ---- banner

void AdNetwork::loadBanner(const std::string& size, const std::string& edge) {
    ++bannerLoads_;
    bannerEdge_ = edge;
    (void)size;
    if (!initialized_) {
        post(0, [this] { deliver(&AdNotices::bannerLoadFailed, kNotInitialised); });
        return;
    }
    post(cfg_.loadDelay, [this] {
        if (fill()) {
            bannerLoaded_ = true;
            deliver(&AdNotices::bannerLoaded);
        } else {
            // A failed reload also takes down a banner already on screen.
            bannerLoaded_ = false;
            bannerVisible_ = false;
            deliver(&AdNotices::bannerLoadFailed, kNoFill);
        }
    });
}
void AdNetwork::displayBanner() {
    // A display asked for before the load has filled is dropped, not remembered. Hiding keeps the
    // banner loaded, so it can be displayed again without a new load.
    if (bannerLoaded_) bannerVisible_ = true;
}
void AdNetwork::hideBanner() { bannerVisible_ = false; }

// ---- interstitial

void AdNetwork::loadInterstitial() {
    ++loads_[AdFormat::Interstitial];
    if (!initialized_) {
        post(0, [this] { deliver(&AdNotices::interstitialLoadFailed, kNotInitialised); });
        return;
    }
    interstitialLoading_ = true;
    post(cfg_.loadDelay, [this] {
        interstitialLoading_ = false;
        if (fill()) {
            interstitialReady_ = true;
            deliver(&AdNotices::interstitialReady);
        } else {
            // interstitialReady_ is left alone, so an ad from an earlier load can still be shown.
            deliver(&AdNotices::interstitialLoadFailed, kNoFill);
        }
    });
}

void AdNetwork::showInterstitial() {
    if (!interstitialReady_ || showing_) {
        post(0, [this] { deliver(&AdNotices::interstitialShowFailed, kNoAds); });
        return;
    }
    // Spent as the show starts: the next one needs another load.
    interstitialReady_ = false;
    ++shows_[AdFormat::Interstitial];
    showing_ = true;
    showingFormat_ = AdFormat::Interstitial;
    showingWhat_.clear();
    // Queued before the presenter runs, so the opening notices precede the close even when the
    // show finishes at once and both arrive in the same frame.
    post(0, [this] {
        deliver(&AdNotices::interstitialOpened);
        deliver(&AdNotices::interstitialShowSucceeded);
    });
    if (presenter_)
        presenter_(AdFormat::Interstitial, "");
    else
        completeShow(true);
}

// ---- rewarded video

void AdNetwork::scheduleRewardedLoad() {
    // Keeps a single load chain running, whichever of init, a close or a retry calls this.
    if (rewardedLoading_ || rewardedAvailable_) return;
    rewardedLoading_ = true;
    ++loads_[AdFormat::Rewarded];
    post(cfg_.loadDelay, [this] {
        rewardedLoading_ = false;
        if (fill()) {
            rewardedAvailable_ = true;
            deliver(&AdNotices::rewardedAvailabilityChanged, true);
        } else {
            // Networks keep asking their sources; so does this one.
            rewardedLoading_ = true;
            // The flag stays set through the wait, so no second chain can start, and must be
            // cleared before the new request or the guard would refuse it. With a loadDelay of 0.1
            // the wait is 0.5 and the next answer comes 0.1 after that. Subscribers hear nothing
            // of the miss.
            post(std::max(cfg_.loadDelay, kRewardedRetry), [this] {
                rewardedLoading_ = false;
                scheduleRewardedLoad();
            });
        }
    });
}

void AdNetwork::showRewardedVideo(const std::string& placement) {
    if (!rewardedAvailable_ || showing_) {
        post(0, [this] { deliver(&AdNotices::rewardedShowFailed, kNoAds); });
        return;
    }
    // The getter turns false here, while subscribers learn of it with the next frame's notices.
    rewardedAvailable_ = false;
    ++shows_[AdFormat::Rewarded];
    showing_ = true;
    showingFormat_ = AdFormat::Rewarded;
    showingWhat_ = placement;
    post(0, [this] {
        deliver(&AdNotices::rewardedAvailabilityChanged, false);
        deliver(&AdNotices::rewardedOpened);
        deliver(&AdNotices::rewardedStarted);
    });
    if (presenter_)
        presenter_(AdFormat::Rewarded, placement);
    else
        completeShow(true);
}

// ---- demand-only

void AdNetwork::loadDemandOnlyInterstitial(const std::string& id) {
    ++loads_[AdFormat::InterstitialDemandOnly];
    // The delay is fixed now, but initialisation is checked again when the closure fires, so an
    // init made in between lets this load fill.
    post(initialized_ ? cfg_.loadDelay : 0.0f, [this, id] {
        if (initialized_ && fill()) {
            doInterstitials_[id] = true;
            deliver(&AdNotices::doInterstitialReady, id);
        } else {
            deliver(&AdNotices::doInterstitialLoadFailed, id, initialized_ ? kNoFill : kNotInitialised);
        }
    });
}
bool AdNetwork::isDemandOnlyInterstitialReady(const std::string& id) const {
    // Uses find because operator[] would insert unknown ids and cannot be called on a const map.
    auto it = doInterstitials_.find(id);
    return it != doInterstitials_.end() && it->second;
}
void AdNetwork::showDemandOnlyInterstitial(const std::string& id) {
    if (!isDemandOnlyInterstitialReady(id) || showing_) {
        post(0, [this, id] { deliver(&AdNotices::doInterstitialShowFailed, id, kNoAds); });
        return;
    }
    // Spends this instance only; other ids stay ready.
    doInterstitials_[id] = false;
    ++shows_[AdFormat::InterstitialDemandOnly];
    showing_ = true;
    showingFormat_ = AdFormat::InterstitialDemandOnly;
    showingWhat_ = id;
    post(0, [this, id] { deliver(&AdNotices::doInterstitialOpened, id); });
    if (presenter_)
        presenter_(AdFormat::InterstitialDemandOnly, id);
    else
        completeShow(true);
}

void AdNetwork::loadDemandOnlyRewardedVideo(const std::string& id) {
    ++loads_[AdFormat::RewardedDemandOnly];
    post(initialized_ ? cfg_.loadDelay : 0.0f, [this, id] {
        if (initialized_ && fill()) {
            // Kept apart from the interstitials' map, so one id may be ready in one format and not
            // in the other.
            doRewarded_[id] = true;
            deliver(&AdNotices::doRewardedLoaded, id);
        } else {
            deliver(&AdNotices::doRewardedLoadFailed, id, initialized_ ? kNoFill : kNotInitialised);
        }
    });
}
bool AdNetwork::isDemandOnlyRewardedVideoAvailable(const std::string& id) const {
    auto it = doRewarded_.find(id);
    return it != doRewarded_.end() && it->second;
}
void AdNetwork::showDemandOnlyRewardedVideo(const std::string& id) {
    if (!isDemandOnlyRewardedVideoAvailable(id) || showing_) {
        post(0, [this, id] { deliver(&AdNotices::doRewardedShowFailed, id, kNoAds); });
        return;
    }
    doRewarded_[id] = false;
    ++shows_[AdFormat::RewardedDemandOnly];
    showing_ = true;
    showingFormat_ = AdFormat::RewardedDemandOnly;
    showingWhat_ = id;
    post(0, [this, id] { deliver(&AdNotices::doRewardedOpened, id); });
    if (presenter_)
        presenter_(AdFormat::RewardedDemandOnly, id);
    else
        completeShow(true);
}

// ---- end of a show

void AdNetwork::finishShow(bool watchedToEnd) {
    // Ignores a finish with no ad up, such as a presenter's second call, which would otherwise
    // post another close.
    if (!showing_) return;
    completeShow(watchedToEnd);
}

void AdNetwork::completeShow(bool watchedToEnd) {
    // The slot is free before the close notice goes out, so another show may start first and
    // overwrite showingWhat_. The copy below keeps the notice right: finish "a", show "b" in the
    // same frame, and the close still names "a".
    showing_ = false;
    std::string what = showingWhat_;
    switch (showingFormat_) {
        case AdFormat::Rewarded:
            post(0, [this, watchedToEnd, what] {
                if (watchedToEnd) {
                    deliver(&AdNotices::rewardedEnded);
                    deliver(&AdNotices::rewardedRewarded, Placement{"Virtual Item", 1, what});
                }
                deliver(&AdNotices::rewardedClosed);
                // Comes after the close notice, so the next video's availability is announced
                // later than this one's end.
                scheduleRewardedLoad();
            });
            break;
        case AdFormat::Interstitial:
            post(0, [this] { deliver(&AdNotices::interstitialClosed); });
            break;
        case AdFormat::RewardedDemandOnly:
            post(0, [this, watchedToEnd, what] {
                if (watchedToEnd) deliver(&AdNotices::doRewardedRewarded, what);
                deliver(&AdNotices::doRewardedClosed, what);
            });
            break;
        case AdFormat::InterstitialDemandOnly:
            post(0, [this, what] { deliver(&AdNotices::doInterstitialClosed, what); });
            break;
    }
}

// Counts shows that started, not refused ones, whereas loadRequests also counts loads refused
// before init.
int AdNetwork::showCount(AdFormat f) const {
    auto it = shows_.find(f);
    return it == shows_.end() ? 0 : it->second;
}
int AdNetwork::loadRequests(AdFormat f) const {
    auto it = loads_.find(f);
    return it == loads_.end() ? 0 : it->second;
}

}  // namespace sdk::ads
