#pragma once
#include <array>
#include <cstdint>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class Image;
class Text;
}  // namespace eng

// Coins flying on the victory panel from the level's reward to the player's gold counter while
// the reward counts up. The counting is the level controller's (one gold a frame); this only
// shows it: the counter reads the gold the player had plus what has been counted so far, and
// the coins leave while enough counting is left for them to land before it ends.
class CoinFlight : public eng::Component {
public:
    static constexpr int kCoins = 8;

    eng::GameObject* from = nullptr;  // where the coins leave: the reward's coin
    eng::GameObject* to = nullptr;    // where they land: the counter's coin
    eng::Text* txtCounter = nullptr;  // the gold counter beside it
    float flightTime = 0.6f;          ///< seconds from the reward to the counter
    float interval = 0.12f;           ///< seconds between two coins leaving
    float coinSize = 46;              ///< reference pixels

    /// A point of coin `k`'s way, s from 0 (at the start) to 1 (at the end), reference pixels:
    /// a curve that swings out and over, a little differently for each coin.
    static eng::Vec2 pathPoint(eng::Vec2 start, eng::Vec2 end, int k, float s);

    /// Coins in the air.
    int flying() const;

    void onCreate() override;
    void onEnable() override;
    void onUpdate() override;

private:
    struct Coin {
        eng::GameObject* obj = nullptr;
        eng::Image* image = nullptr;
        float s = -1;  // < 0: not flying
        int k = 0;
    };
    void place(Coin& c, eng::Vec2 start, eng::Vec2 end);
    void showCounter();
    std::array<Coin, kCoins> coins_{};
    float sinceLaunch_ = 0;
    int launched_ = 0;
    float pop_ = 0;  // seconds left of the counter's coin swelling after a landing
};
