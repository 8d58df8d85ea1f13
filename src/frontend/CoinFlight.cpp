#include "frontend/CoinFlight.h"

#include <algorithm>
#include <string>

#include "data/DataParam.h"
#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "level/GameController.h"

namespace {
eng::Vec2 centreOf(const eng::GameObject* o) {
    const eng::Widget* w = o ? o->getComponent<eng::Widget>() : nullptr;
    return w ? w->rect().center() : eng::Vec2{};
}
}  // namespace

eng::Vec2 CoinFlight::pathPoint(eng::Vec2 start, eng::Vec2 end, int k, float s) {
    s = std::clamp(s, 0.0f, 1.0f);
    // A quadratic curve that swings out to the left and over the top, around the panel's
    // captions rather than across them, fanning the coins out a little.
    const float fan = static_cast<float>(k % 4) - 1.5f;
    const eng::Vec2 bend{std::min(start.x, end.x) - 250.0f + fan * 25.0f,
                         std::max(start.y, end.y) + 120.0f + 15.0f * static_cast<float>(k % 3)};
    const float u = 1 - s;
    return start * (u * u) + bend * (2 * u * s) + end * (s * s);
}

int CoinFlight::flying() const {
    return static_cast<int>(std::count_if(coins_.begin(), coins_.end(), [](const Coin& c) { return c.s >= 0; }));
}

void CoinFlight::onCreate() {
    // The scene file lists the coins under this object, so that they are built with the scene
    // and not in the frame the victory panel first shows; those it lacks are made here.
    size_t listed = 0;
    for (const auto& child : gameObject().children()) {
        if (listed == coins_.size()) break;
        if (auto* image = child->getComponent<eng::Image>()) {
            coins_[listed].obj = child.get();
            coins_[listed++].image = image;
        }
    }
    for (size_t i = 0; i < coins_.size(); ++i) {
        Coin& c = coins_[i];
        if (i >= listed) {
            c.obj = engine().createObject("Coin" + std::to_string(i), &gameObject());
            c.image = c.obj->addComponent<eng::Image>();
        }
        c.image->sprite = "coin";
        c.image->catchesPointer = false;
        c.image->size = {coinSize, coinSize};
        c.image->anchor = {0, 0};
        c.obj->setActive(false);
    }
}

void CoinFlight::onEnable() {
    for (Coin& c : coins_) {
        c.s = -1;
        if (c.obj) c.obj->setActive(false);
    }
    sinceLaunch_ = interval;  // the first coin leaves with the first gold counted
    launched_ = 0;
    pop_ = 0;
    showCounter();
}

void CoinFlight::onUpdate() {
    const float dt = engine().time().deltaTime;
    const eng::Vec2 start = centreOf(from), end = centreOf(to);
    for (Coin& c : coins_) {
        if (c.s < 0) continue;
        c.s += flightTime > 0 ? dt / flightTime : 1.0f;
        if (c.s >= 1) {
            c.s = -1;
            c.obj->setActive(false);
            pop_ = 0.15f;
            continue;
        }
        place(c, start, end);
    }
    const GameController* gc = GameController::Instance;
    if (gc && gc->currentGoldReward < gc->goldReward) {
        // Gold still to count, in seconds at this frame rate: a coin leaves only if it lands in time.
        const float left = static_cast<float>(gc->goldReward - gc->currentGoldReward) * std::max(dt, 1e-3f);
        sinceLaunch_ += dt;
        if (sinceLaunch_ >= interval && left >= flightTime) {
            for (Coin& c : coins_) {
                if (c.s >= 0) continue;
                c.s = 0;
                c.k = launched_++;
                c.obj->setActive(true);
                place(c, start, end);
                sinceLaunch_ = 0;
                break;
            }
        }
    }
    if (to) {
        pop_ = std::max(0.0f, pop_ - dt);
        const float k = 1 + 1.5f * pop_;
        to->transform().setLocalScale({k, k, 1});
    }
    showCounter();
}

void CoinFlight::place(Coin& c, eng::Vec2 start, eng::Vec2 end) {
    if (!c.obj || !c.image) return;
    const float s = std::clamp(c.s, 0.0f, 1.0f);
    const float eased = s * s * (3 - 2 * s);
    const eng::Vec2 at = pathPoint(start, end, c.k, eased);
    // The coin hangs from its parent's lower left corner: its pos is `at` less that corner.
    const eng::Vec2 corner = c.image->rect().center() - c.image->pos;
    c.image->pos = at - corner;
    const float scale = 1 + 0.25f * std::sin(s * eng::kPi);
    c.obj->transform().setLocalScale({scale, scale, 1});
}

void CoinFlight::showCounter() {
    if (!txtCounter) return;
    const GameController* gc = GameController::Instance;
    const std::int64_t notYet =
        gc ? std::max<std::int64_t>(0, std::int64_t{gc->goldReward} - gc->currentGoldReward) : 0;
    txtCounter->text = std::to_string(std::max<std::int64_t>(0, std::int64_t{DataParam::totalGold} - notYet));
}
