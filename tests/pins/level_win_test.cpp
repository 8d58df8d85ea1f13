// A whole level played headless: the right swipe wins it, the wrong one does not.
#include "pins/pin_play.h"

namespace {
using namespace pin_play;

TEST(LevelWithOnePin, SwipeUpWinsOnTheGold) {
    Play p;
    p.start();
    p.swipe({0, -1.5f}, {0.2f, 0.5f});
    EXPECT_TRUE(p.runUntil([] { return GameController::stateGame == GameController::StateGame::Win; }, 8.0f));
    ASSERT_NE(p.hero(), nullptr);
    EXPECT_FALSE(p.hero()->isDie);
    EXPECT_FALSE(p.obj("Pin1")->activeSelf());
}

TEST(LevelWithOnePin, SwipeDownLeavesThePinAndTheHero) {
    Play p;
    p.start();
    const eng::Vec2 heroAt = pos(p.hero() ? &p.hero()->gameObject() : nullptr);
    p.swipe({0, -1.5f}, {0.1f, -2.5f});
    p.seconds(8.0f);
    EXPECT_EQ(GameController::stateGame, GameController::StateGame::Begin);
    EXPECT_TRUE(p.obj("Pin1")->activeSelf());
    EXPECT_FALSE(p.hero()->isRun);
    EXPECT_NEAR(pos(&p.hero()->gameObject()).x, heroAt.x, 0.05f);
}

}  // namespace
