/*
 * Shows the ad network's ads as a full-window overlay above the game. The constructor hooks into
 * both sides: the network calls begin() when an ad is due, and the drawing module calls draw()
 * through the registered overlay. From then on update() runs the countdown, handle() takes the
 * pointer events, and close() hides the ad and reports to the network whether it was completed.
 * All of them meet in showing_, rewarded_ and remaining_, and do nothing while no ad shows.
 */
#include "app/desktop_ads.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/render/color_ops.h"
#include "engine/render/draw_system.h"
#include "engine/render/font.h"
#include "engine/render/looks.h"
#include "engine/render/painter.h"
#include "looks/palette.h"

namespace app {

using eng::gfx::Paint;

// Both callbacks capture this, so the network and the drawing module must outlive the overlay.
AdOverlay::AdOverlay(sdk::ads::AdNetwork& network, eng::DrawSystem& draw) : network_(network), drawSystem_(draw) {
    network_.setPresenter([this](sdk::ads::AdFormat f, const std::string& what) { begin(f, what); });
    overlayId_ = drawSystem_.addOverlay([this](eng::OverlayContext& ctx) { this->draw(ctx); });
}

// Both callbacks are unhooked first, so that neither can reach the object once it is gone.
AdOverlay::~AdOverlay() {
    network_.setPresenter({});
    drawSystem_.removeOverlay(overlayId_);
    // An ad cut off by the window closing counts as closed early.
    if (showing_) network_.finishShow(false);
}

// Restarts all the per-ad state, so nothing of the previous ad's countdown or button press carries
// over.
void AdOverlay::begin(sdk::ads::AdFormat f, const std::string&) {
    rewarded_ = f == sdk::ads::AdFormat::Rewarded || f == sdk::ads::AdFormat::RewardedDemandOnly;
    length_ = rewarded_ ? kRewardedSeconds : kInterstitialSeconds;
    remaining_ = length_;
    elapsed_ = 0;
    showing_ = true;
    pressedClose_ = false;
}

// A rewarded video can be closed from its first moment, at the price of the reward; an
// interstitial only when its countdown has reached zero.
bool AdOverlay::closable() const { return showing_ && (rewarded_ || remaining_ <= 0); }

void AdOverlay::update(float dt) {
    if (!showing_) return;
    // One long frame counts for at most a quarter of a second: after a 2 s stall a 5 s video still
    // has 4.75 s to run.
    dt = std::clamp(dt, 0.0f, 0.25f);
    elapsed_ += dt;
    remaining_ = std::max(0.0f, remaining_ - dt);
}

void AdOverlay::close() {
    if (!closable()) return;
    // Cleared before the network is told, so that a begin() arriving from inside that call is not
    // undone here.
    showing_ = false;
    // A rewarded video closed with 3 of its 5 seconds left reports false; an interstitial reports
    // true whenever it closes.
    network_.finishShow(!rewarded_ || remaining_ <= 0);
}

// Sizes are for a view 1280 high and scale with it: at 960 the factor is 0.75, giving a 72 pixel
// button 21 pixels from the top and right edges.
void AdOverlay::closeRect(float& x, float& y, float& w, float& h) const {
    const eng::gfx::IRect v = drawSystem_.view();
    const float k = static_cast<float>(v.h) / 1280.0f;
    w = h = 96 * k;
    x = static_cast<float>(v.right()) - w - 28 * k;
    y = static_cast<float>(v.y) + 28 * k;
}

bool AdOverlay::handle(const eng::WindowEvent& e) {
    if (!showing_) return false;
    using K = eng::WindowEvent::Kind;
    // Events of other kinds are left to the caller, so the window's own events still work during
    // an ad.
    if (e.kind != K::PointerDown && e.kind != K::PointerUp && e.kind != K::PointerMove) return false;
    float x, y, w, h;
    closeRect(x, y, w, h);
    // A little slack around the button: it is small on a phone-sized window.
    const float pad = w * 0.25f;
    const bool over = e.pos.x >= x - pad && e.pos.x <= x + w + pad && e.pos.y >= y - pad && e.pos.y <= y + h + pad;
    // A close needs both press and release on the button. A press made before the ad may be closed
    // does not count, even if the countdown ends before the release.
    if (e.kind == K::PointerDown)
        pressedClose_ = over && closable();
    else if (e.kind == K::PointerUp) {
        if (pressedClose_ && over) close();
        pressedClose_ = false;
    }
    // Misses are swallowed too, or a tap beside the button would reach the game underneath.
    return true;
}

void AdOverlay::draw(eng::OverlayContext& ctx) {
    if (!showing_) return;
    eng::gfx::Painter p(ctx.list);
    const eng::gfx::IRect v = ctx.view;
    const float k = ctx.uiScale;
    const float vx = static_cast<float>(v.x), vy = static_cast<float>(v.y), vw = static_cast<float>(v.w),
                vh = static_cast<float>(v.h);
    const eng::Vec2 c{vx + vw * 0.5f, vy + vh * 0.5f};
    // The "ad": a bright card with a bouncing product, over a darkened game.
    p.box(c, {vw, vh},
          Paint::linear({0, vy}, eng::colors::rgb(30, 40, 80), {0, vy + vh}, eng::colors::rgb(12, 14, 30)));
    const float t = elapsed_;
    for (int i = 0; i < 6; ++i) {
        // Each circle runs one radian ahead of its left neighbour, so they drift up and down out
        // of step.
        float a = t * 0.4f + static_cast<float>(i);
        p.circle({vx + vw * (0.15f + 0.14f * static_cast<float>(i)), vy + vh * (0.25f + 0.05f * std::sin(a))}, 60 * k,
                 Paint::solid({1, 1, 1, 0.05f}));
    }
    eng::looks::UiBox card{{vx + 70 * k, vy + 300 * k}, {vw - 140 * k, 620 * k}};
    eng::looks::drawImage(p, card, "panel", {1, 1, 1, 1}, 40, k, false, false, ctx.time);
    // The absolute value turns the sine into hops that land at zero, each about 1.4 s long.
    const float bob = std::fabs(std::sin(t * 2.2f)) * 60 * k;
    eng::looks::drawImage(p, {{c.x - 110 * k, vy + 470 * k - bob}, {220 * k, 220 * k}}, rewarded_ ? "gift" : "coin",
                          {1, 1, 1, 1}, 0, k, false, false, ctx.time);
    // The shadow narrows as the picture rises: at the top of a hop, 60 of 160, it keeps 0.625 of
    // its width.
    p.ellipse({c.x, vy + 720 * k}, {120 * k * (1 - bob / (160 * k)), 18 * k}, Paint::solid(looks::palette().shadow));

    auto text = [&](const std::string& s, float cx, float baseline, float px, eng::Color col, bool outline) {
        eng::gfx::DrawList::TextCmd cmd;
        cmd.text = s;
        cmd.px = px;
        // Text is centred by starting the pen half the measured width left of cx.
        cmd.pen = {cx - ctx.font.measure(s, px) * 0.5f, baseline};
        cmd.color = col;
        cmd.font = &ctx.font;
        if (outline) {
            cmd.outline = std::max(1.0f, px / 12);
            cmd.outlineColor = looks::palette().textOutline;
        }
        ctx.list.text(std::move(cmd));
    };
    text(rewarded_ ? "REWARDED VIDEO" : "SPONSORED", c.x, vy + 400 * k, 56 * k, looks::palette().textDark, false);
    text(rewarded_ ? "Watch to the end for your reward" : "Thanks for playing!", c.x, vy + 800 * k, 30 * k,
         looks::palette().textDark, false);

    // Progress of the countdown.
    const float frac = length_ > 0 ? 1 - remaining_ / length_ : 1;
    // The bar fills as the time runs out: with 2 of 5 seconds left it stands at 0.6.
    eng::looks::drawSlider(p, {{vx + 120 * k, vy + 850 * k}, {vw - 240 * k, 36 * k}}, frac, looks::palette().sliderBack,
                           looks::palette().button, false, k);
    // Rounded up, so 2.1 s left reads 3 and zero appears only when the countdown is over.
    const int secs = static_cast<int>(std::ceil(remaining_));
    std::string line = remaining_ > 0 ? (rewarded_ ? "Reward in " : "Close in ") + std::to_string(secs)
                                      : (rewarded_ ? "Reward earned!" : "You can close the ad");
    text(line, c.x, vy + 1010 * k, 44 * k, {1, 1, 1, 1}, true);

    float x, y, w, h;
    closeRect(x, y, w, h);
    if (closable()) {
        // Grey warns that closing now loses the reward; red means nothing is lost any more.
        eng::looks::drawImage(p, {{x, y}, {w, h}}, "buttonRound",
                              remaining_ > 0 ? eng::colors::rgb(120, 120, 130) : eng::colors::rgb(220, 70, 70), 0, k,
                              pressedClose_, false, ctx.time);
        eng::looks::drawImage(p, {{x + w * 0.2f, y + h * 0.14f + (pressedClose_ ? 4 * k : 0)}, {w * 0.6f, h * 0.6f}},
                              "close", {1, 1, 1, 1}, 0, k, false, false, ctx.time);
    } else {
        // Only an interstitial still counting down gets here; its seconds stand where the button
        // will be.
        p.circle({x + w * 0.5f, y + h * 0.5f}, w * 0.5f, Paint::solid({0, 0, 0, 0.45f}));
        p.strokeCircle({x + w * 0.5f, y + h * 0.5f}, w * 0.42f, 6 * k, Paint::solid({1, 1, 1, 0.8f}));
        text(std::to_string(secs), x + w * 0.5f, y + h * 0.5f + 16 * k, 44 * k, {1, 1, 1, 1}, false);
    }
}

}  // namespace app
