// The exhaustive checker's figures of a map: which orders count as full, which losses are traps,
// the shortest win, and the difficulty score made of them.
#include "levelcheck/report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
using levelcheck::figuresOf;
using PlayedOrder = levelcheck::Run;

const std::vector<std::string> kPins{"A", "B", "C"};

// Level with three pins: A and B must go before C; C before B loses at once; C first loses late
// only in C A B (A was fine, B is the fatal last pull); a covered pin A is not pressable in A C.
std::vector<PlayedOrder> threePinRuns() {
    return {
        {{}, "timeout", ""},
        {{"A"}, "timeout", ""},
        {{"B"}, "timeout", ""},
        {{"C"}, "timeout", ""},
        {{"A", "B"}, "timeout", ""},
        {{"B", "A"}, "timeout", ""},
        {{"A", "C"}, "timeout", "pin 'A' cannot be pressed"},
        {{"C", "A"}, "timeout", ""},
        {{"B", "C"}, "lose", ""},
        {{"C", "B"}, "lose", ""},
        {{"A", "B", "C"}, "win", ""},
        {{"B", "A", "C"}, "win", ""},
        {{"A", "C", "B"}, "lose", ""},
        {{"C", "A", "B"}, "lose", ""},
        {{"B", "C", "A"}, "lose", ""},
        {{"C", "B", "A"}, "timeout", ""},
    };
}

TEST(MapFigures, CountFullOrdersTrapsAndTheShortestWin) {
    const auto f = figuresOf(7, "idea", kPins, {}, threePinRuns());
    EXPECT_EQ(f.orders, 16u);
    EXPECT_EQ(f.unpressable, 1u);
    EXPECT_EQ(f.wins + f.losses + f.undecided + f.errors, 15u) << "the unpressable order is not counted as played";
    EXPECT_EQ(f.full, 6u);
    EXPECT_EQ(f.fullWins, 2u);
    EXPECT_EQ(f.fullLosses, 3u);
    EXPECT_EQ(f.fullUndecided, 1u);
    EXPECT_DOUBLE_EQ(f.winShare, 2.0 / 6.0);
    EXPECT_EQ(f.shortestWin, 3);
    // A C B: its prefix A C was not played as a loss (it could not be pressed): a trap. C A B: C A
    // was undecided: a trap. B C A: B C already lost: not a trap.
    EXPECT_EQ(f.traps, 2u);
}

TEST(MapFigures, SlidingPinsPulledTwiceStillMakeOneFullOrder) {
    // S slides: S S A pulls every pin, as does S A.
    const std::vector<PlayedOrder> runs{{{"S", "A"}, "lose", ""},    {{"S", "S", "A"}, "win", ""},
                                        {{"S", "S"}, "timeout", ""}, {{"A", "S"}, "lose", ""},
                                        {{"S"}, "timeout", ""},      {{"A"}, "timeout", ""}};
    const auto f = figuresOf(1, "", {"S", "A"}, {"S"}, runs);
    EXPECT_EQ(f.full, 3u);
    EXPECT_EQ(f.fullWins, 1u);
    EXPECT_EQ(f.sliders, 1);
    EXPECT_EQ(f.traps, 2u) << "S then A and A after S: the fatal pull comes last";
}

TEST(DifficultyScore, FallsAsMoreFullOrdersWinAndRisesWithPinsAndLength) {
    levelcheck::MapFigures easy;
    easy.pins = 2;
    easy.full = 2;
    easy.fullWins = 2;
    easy.winShare = 1.0;
    easy.shortestWin = 1;
    levelcheck::MapFigures hard = easy;
    hard.fullWins = 0;
    hard.winShare = 0.0;
    EXPECT_LT(levelcheck::difficultyScore(easy), levelcheck::difficultyScore(hard));
    levelcheck::MapFigures more = hard;
    more.pins = 5;
    EXPECT_LT(levelcheck::difficultyScore(hard), levelcheck::difficultyScore(more));
    levelcheck::MapFigures longer = more;
    longer.shortestWin = 4;
    EXPECT_LT(levelcheck::difficultyScore(more), levelcheck::difficultyScore(longer));
    levelcheck::MapFigures trapped = longer;
    trapped.full = 8;
    trapped.traps = 2;
    EXPECT_LT(levelcheck::difficultyScore(longer), levelcheck::difficultyScore(trapped));
    EXPECT_LE(levelcheck::difficultyScore(trapped), 10.0);
    EXPECT_GE(levelcheck::difficultyScore(easy), 0.0);
}

TEST(Chapters, TakeTheMedianOfTheirMaps) {
    std::vector<levelcheck::MapFigures> maps;
    const double shares[] = {0.5, 0.1, 0.3, 0.9, 0.2};
    for (int i = 0; i < 5; ++i) {
        levelcheck::MapFigures m;
        m.level = i + 1;
        m.winShare = shares[i];
        m.score = 10 - i;
        maps.push_back(m);
    }
    const auto ch = levelcheck::chaptersOf(maps, 3);
    ASSERT_EQ(ch.size(), 2u);
    EXPECT_EQ(ch[0].first, 1);
    EXPECT_EQ(ch[0].last, 3);
    EXPECT_DOUBLE_EQ(ch[0].medianWinShare, 0.3);
    EXPECT_DOUBLE_EQ(ch[1].medianWinShare, (0.9 + 0.2) / 2);
    EXPECT_DOUBLE_EQ(ch[1].medianScore, (7.0 + 6.0) / 2);
}

}  // namespace
