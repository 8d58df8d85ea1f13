// Coins on the victory panel: while the reward counts up, coins fly from the reward's coin to
// the gold counter and land there before the counting ends; the counter reads the gold the
// player had plus what has been counted, and ends at the new total.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "app/app.h"
#include "app/options.h"
#include "data/DataParam.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "frontend/CoinFlight.h"
#include "level/GameController.h"
#include "menu_helpers.h"

namespace {

using menu_test::objectAt;

// Centre of a widget in reference units. If the object or its widget is missing, the result is a
// point so far away that the distance checks fail, instead of a null pointer being followed.
eng::Vec2 centre(eng::Engine& e, const std::string& path) {
    auto* o = objectAt(e, path);
    auto* w = o ? o->getComponent<eng::Widget>() : nullptr;
    return w ? w->rect().center() : eng::Vec2{-1e6f, -1e6f};
}

TEST(CoinFlight, CoinsLeaveTheRewardAndLandOnTheCounterWhileItCounts) {
    testing_support::TempDir d;
    app::Options opt;
    opt.headless = true;
    opt.dataDir = d.path().string();
    opt.scene = "PlayGame";
    auto engine = app::makeEngine(opt);
    ASSERT_TRUE(app::startFirstScene(*engine, opt));
    eng::Engine& e = *engine;
    e.runSeconds(1.0f);
    ASSERT_NE(GameController::Instance, nullptr);
    // A known starting amount, set before WinState begins the reward, so that the caption can be
    // predicted in each frame as 40 plus what has been counted.
    DataParam::totalGold = 40;
    GameController::stateGame = GameController::StateGame::Win;
    GameController::Instance->WinState();
    e.runSeconds(1.9f);

    eng::GameObject* coins = objectAt(e, "Canvas/VictoryPanel/Coins");
    ASSERT_NE(coins, nullptr);
    auto* counter = objectAt(e, "Canvas/VictoryPanel/Wallet/TxtWallet")->getComponent<eng::Text>();
    ASSERT_NE(counter, nullptr);
    const eng::Vec2 reward = centre(e, "Canvas/VictoryPanel/Info/GoldIcon");
    const eng::Vec2 wallet = centre(e, "Canvas/VictoryPanel/Wallet/WalletIcon");

    // One trip of one coin: where it was first and last seen, and the frame in which it was first
    // found hidden again.
    struct Flight {
        eng::Vec2 first, last;
        long long landedAt = -1;
    };
    // Keyed by coin object and erased on landing, so a coin that is shown a second time starts a
    // new trip with its own first position.
    std::map<eng::GameObject*, Flight> flying;
    std::vector<Flight> landed;
    long long countEnded = -1;
    int most = 0;
    GameController& gc = *GameController::Instance;
    // Ends once the count is complete and no coin is up. The limit of 720 frames keeps a coin that
    // stays up from hanging the test.
    for (int i = 0; i < 60 * 12 && (countEnded < 0 || !flying.empty()); ++i) {
        e.runFrames(1);
        const long long f = e.time().frameCount;
        // Without the test for a positive reward, 0 == 0 would record the end of the count before
        // it had begun.
        if (gc.goldReward > 0 && gc.currentGoldReward == gc.goldReward && countEnded < 0) countEnded = f;
        if (gc.goldReward > 0) {
            // The counter shows what the player had plus what has been counted.
            EXPECT_EQ(counter->text, std::to_string(40 + gc.currentGoldReward));
        }
        int now = 0;
        for (auto& child : coins->children()) {
            eng::GameObject* c = child.get();
            const bool up = c->activeInHierarchy();
            auto it = flying.find(c);
            if (up) {
                ++now;
                const eng::Vec2 at = c->getComponent<eng::Image>()->rect().center();
                if (it == flying.end())
                    flying[c] = {at, at};
                else
                    it->second.last = at;
            } else if (it != flying.end()) {
                it->second.landedAt = f;
                landed.push_back(it->second);
                flying.erase(it);
            }
        }
        most = std::max(most, now);
    }
    ASSERT_GT(countEnded, 0) << "the reward was counted";
    EXPECT_GE(landed.size(), 4u) << "a handful of coins";
    EXPECT_LE(most, CoinFlight::kCoins);
    EXPECT_EQ(coins->childCount(), CoinFlight::kCoins) << "the coins the scene lists fly; no second set is made";
    for (const Flight& fl : landed) {
        EXPECT_LT((fl.first - reward).length(), 40.0f) << "leaves from the reward's coin";
        // The last position comes from the final frame in which the coin was visible, just short
        // of the landing, hence the tolerance.
        EXPECT_LT((fl.last - wallet).length(), 12.0f) << "its way ends at the counter";
        // A landing is noticed only in the frame that finds the coin hidden, so one frame of delay
        // is allowed.
        EXPECT_LE(fl.landedAt, countEnded + 1) << "lands while the counter counts";
    }
    EXPECT_EQ(counter->text, std::to_string(DataParam::totalGold));
    // The state is static and outlives this engine, so it is put back for tests that run later in
    // the same process.
    GameController::stateGame = GameController::StateGame::Begin;
}

}  // namespace
