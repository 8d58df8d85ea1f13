#pragma once
#include <string>

#include "engine/render/window_events.h"
#include "sdk/ads/ad_network.h"

namespace eng {
class Engine;
class DrawSystem;
struct OverlayContext;
}  // namespace eng

namespace app {

// The simulated ad network's ads in the window: a full-screen overlay with a countdown and a
// close button. Rewarded videos run kRewardedSeconds; closing earlier forfeits the reward.
// Interstitials can be closed once kInterstitialSeconds have passed. While an ad shows, the
// pointer belongs to it.
class AdOverlay {
public:
    static constexpr float kRewardedSeconds = 5.0f;
    static constexpr float kInterstitialSeconds = 3.0f;

    // Becomes the network's presenter and draws through the drawing module.
    AdOverlay(sdk::ads::AdNetwork& network, eng::DrawSystem& draw);
    ~AdOverlay();
    AdOverlay(const AdOverlay&) = delete;
    AdOverlay& operator=(const AdOverlay&) = delete;

    bool showing() const { return showing_; }
    // True once the close button may be used.
    bool closable() const;
    // Counts the ad down by real seconds.
    void update(float dt);
    // A pointer event while the ad shows; true when the overlay took it (always, while showing).
    bool handle(const eng::WindowEvent& e);
    // The close button's rectangle in surface pixels (x, y of the top-left corner, y down).
    void closeRect(float& x, float& y, float& w, float& h) const;
    // Closes the ad as the player would.
    void close();

private:
    void begin(sdk::ads::AdFormat format, const std::string& what);
    void draw(eng::OverlayContext& ctx);

    sdk::ads::AdNetwork& network_;
    eng::DrawSystem& drawSystem_;
    int overlayId_ = 0;
    bool showing_ = false;
    bool rewarded_ = false;
    float length_ = 0;
    float remaining_ = 0;
    float elapsed_ = 0;
    bool pressedClose_ = false;
};

}  // namespace app
