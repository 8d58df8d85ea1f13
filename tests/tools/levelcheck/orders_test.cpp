// The checker's order enumeration and level lists.
#include "levelcheck/orders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {
using levelcheck::orderedSubsetCount;
using levelcheck::orderedSubsets;
using levelcheck::parseLevels;
using levelcheck::parseNumbers;

TEST(OrderedSubsets, EveryOrderOfEverySubsetOnceByLength) {
    for (int n = 0; n <= 5; ++n) {
        auto all = orderedSubsets(n);
        EXPECT_EQ(all.size(), orderedSubsetCount(n)) << n;
        // A set drops repeats, so equal sizes mean that no order comes twice.
        std::set<std::vector<int>> unique(all.begin(), all.end());
        EXPECT_EQ(unique.size(), all.size()) << n << ": an order repeats";
        // Only lengths are compared here; the exact list for n = 2 below also fixes the order
        // among equals.
        EXPECT_TRUE(
            std::is_sorted(all.begin(), all.end(), [](const auto& a, const auto& b) { return a.size() < b.size(); }));
        for (const auto& o : all) {
            std::set<int> pins(o.begin(), o.end());
            EXPECT_EQ(pins.size(), o.size()) << "a pin twice in one order";
            for (int p : o) EXPECT_TRUE(p >= 0 && p < n);
        }
    }
    EXPECT_EQ(orderedSubsets(2), (std::vector<std::vector<int>>{{}, {0}, {1}, {0, 1}, {1, 0}}));
}

TEST(OrderedPulls, ASlidingPinMayComeTwice) {
    // Pin 0 slides (twice at most), pin 1 does not.
    auto all = levelcheck::orderedPulls({2, 1});
    std::set<std::vector<int>> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    EXPECT_EQ(all.size(), 1u + 2u + 3u + 3u);  // {}, {0} {1}, {00} {01} {10}, {001} {010} {100}
    EXPECT_TRUE(unique.count({0, 1, 0}));
    EXPECT_FALSE(unique.count({1, 1}));
    // With one use each the pulls must equal the plain subsets, in the same sequence and not only
    // in number.
    EXPECT_EQ(levelcheck::orderedPulls({1, 1, 1}), orderedSubsets(3));
}

TEST(OrderedSubsets, CountsWithoutMaking) {
    EXPECT_EQ(orderedSubsetCount(0), 1u);
    // Three pins: 1 empty + 3 of one + 6 of two + 6 of three = 16. Five pins: 1 + 5 + 20 + 60 +
    // 120 + 120 = 326.
    EXPECT_EQ(orderedSubsetCount(3), 16u);
    EXPECT_EQ(orderedSubsetCount(5), 326u);
    EXPECT_EQ(orderedSubsetCount(-1), 0u);
    // The count for 40 pins is far past what size_t holds, so it must stop at SIZE_MAX and not
    // wrap round.
    EXPECT_EQ(orderedSubsetCount(40), SIZE_MAX);
}

struct LevelsCase {
    const char* spec;
    std::vector<int> levels;  // empty: refused
};

class Levels : public ::testing::TestWithParam<LevelsCase> {};

TEST_P(Levels, ParseOrRefuse) {
    std::string error;
    auto got = parseLevels(GetParam().spec, 125, error);
    EXPECT_EQ(got, GetParam().levels) << error;
    // An empty list and a message go together: a refusal must explain itself, and a good list must
    // leave error empty.
    EXPECT_EQ(got.empty(), !error.empty());
}

// "3,1,3" shows that levels come back sorted and once each. "1-20/5" steps by five from 1 and
// stops at 16, as 21 is past the end. "120-126" is refused whole, not cut at 125.
INSTANTIATE_TEST_SUITE_P(Lists, Levels,
                         ::testing::Values(LevelsCase{"7", {7}}, LevelsCase{"3,1,3", {1, 3}},
                                           LevelsCase{"9-12", {9, 10, 11, 12}}, LevelsCase{"1-20/5", {1, 6, 11, 16}},
                                           LevelsCase{"124-125,1", {1, 124, 125}}, LevelsCase{"0", {}},
                                           LevelsCase{"120-126", {}}, LevelsCase{"5-3", {}}, LevelsCase{"x", {}},
                                           LevelsCase{"", {}}, LevelsCase{"1-10/0", {}}, LevelsCase{"1,,2", {}}));

// Frame shifts start at 0, and a refusal names the option's list.
TEST(Numbers, TheRangeIsTheCallersAndTheMessageNamesTheList) {
    std::string error;
    EXPECT_EQ(parseNumbers("0-3,9", 0, 15, "--shifts", error), (std::vector<int>{0, 1, 2, 3, 9}));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(parseNumbers("0-16", 0, 15, "--shifts", error).empty());
    EXPECT_NE(error.find("--shifts '0-16'"), std::string::npos) << error;
    EXPECT_NE(error.find("0..15"), std::string::npos) << error;
    // Without this the message of the refusal above would satisfy the last check.
    error.clear();
    EXPECT_TRUE(parseNumbers("-1", 0, 15, "--shifts", error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
