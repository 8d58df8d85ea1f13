// Once a level is won or lost, its pins stay where they are: a swipe in the moments before the
// result panel, or behind it, releases nothing.
#include "pins/PinShape.h"
#include "pins/pin_play.h"

namespace {
using namespace pin_play;
using eng::Vec2;
using State = GameController::StateGame;

struct OutcomeCase {
    const char* what;
    int level;
    State outcome;
};
const OutcomeCase kOutcomes[] = {
    {"won on the gold", 9, State::Win},
    {"lost to an attack box", 10, State::Lose},
};

TEST(AfterTheOutcome, NoPinAnswersASwipeOrMoves) {
    for (const OutcomeCase& c : kOutcomes) {
        SCOPED_TRACE(c.what);
        Play p({.level = c.level});
        p.start();
        p.swipe({0, -1.5f}, {0.2f, 0.5f});
        ASSERT_TRUE(p.runUntil([] { return GameController::stateGame != State::Begin; }, 10.0f));
        EXPECT_EQ(GameController::stateGame, c.outcome);
        eng::GameObject* spare = p.obj("Spare");
        auto shape = PinShape::of(*spare);
        ASSERT_TRUE(shape);
        const Vec2 before = pos(spare);
        // Right away, before the result panel, and again once it is up.
        for (float wait : {0.0f, 2.5f}) {
            p.seconds(wait);
            p.swipe(shape->centre, shape->centre + Vec2{2, 0});
            p.seconds(0.5f);
            EXPECT_FALSE(p.key("Spare")->canMove) << "after " << wait << " s";
            EXPECT_TRUE(spare->activeSelf());
            EXPECT_NEAR(pos(spare).x, before.x, 1e-4f);
        }
        EXPECT_EQ(GameController::stateGame, c.outcome);
    }
}

// The same swipe before the outcome does release the spare, so the fixture can show the fault.
TEST(AfterTheOutcome, BeforeItTheSpareAnswers) {
    Play p({.level = 9});
    p.start();
    auto shape = PinShape::of(*p.obj("Spare"));
    ASSERT_TRUE(shape);
    p.swipe(shape->centre, shape->centre + Vec2{2, 0});
    EXPECT_TRUE(p.runUntil([&] { return !p.obj("Spare")->activeSelf(); }, 2.0f));
}

}  // namespace
