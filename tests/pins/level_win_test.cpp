// A whole level played headless: the right swipe wins it, the wrong one does not.
#include "engine/input/input_script.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;

// Plays a swipe given as input-script lines (world coordinates) and runs 8 seconds.
GameController::StateGame playScript(const std::string& script) {
    Play p;
    p.start();
    std::string err;
    auto s = eng::InputScript::parse(script, "swipe", err);
    EXPECT_TRUE(s) << err;
    if (!s) return GameController::stateGame;
    p.input().setScript(std::move(*s));
    p.seconds(8.0f);
    EXPECT_TRUE(p.input().scriptFinished());
    return GameController::stateGame;
}

TEST(LevelWithOnePin, AScriptedSwipeUpWinsAndDownDoesNot) {
    EXPECT_EQ(playScript("0.2 down world 0 -1.5\n0.25 move world 0 -1\n0.3 move world 0.1 0\n0.35 up world 0.1 0.5\n"),
              GameController::StateGame::Win);
    EXPECT_EQ(playScript("0.2 down world 0 -1.5\n0.25 move world 0 -2\n0.35 up world 0.1 -2.5\n"),
              GameController::StateGame::Begin);
}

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

namespace {
using namespace pin_play;

TEST(LevelWithOnePin, TheGamesOwnPlaySceneTakesTheSwipe) {
    Play p;
    p.start("PlayGame");
    // Its camera is wider than the test scene's; the swipe aims through whichever is in use.
    p.swipe({0, -1.5f}, {0, 0.5f});
    EXPECT_TRUE(p.key("Pin1")->canMove);
    EXPECT_TRUE(p.runUntil([] { return GameController::stateGame == GameController::StateGame::Win; }, 8.0f));
}

}  // namespace
