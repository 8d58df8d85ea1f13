#include "engine/physics/detail/small_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Random pushes, erases and clears against a vector: the list must hold the same items in the
// same order whether they sit in place or have moved to the heap, and back again after a clear.
TEST(SmallList, MatchesAVectorAcrossSpillsErasesAndClears) {
    eng::physics_detail::SmallList<int, 2> list;
    std::vector<int> ref;
    std::mt19937 rng(11);
    for (int step = 0; step < 20000; ++step) {
        const unsigned roll = rng() % 10;
        if (roll < 5) {
            const int v = static_cast<int>(rng() % 1000);
            list.push_back(v);
            ref.push_back(v);
        } else if (roll < 9 && !ref.empty()) {
            const size_t at = rng() % ref.size();
            list.erase(list.begin() + at);
            ref.erase(ref.begin() + static_cast<std::ptrdiff_t>(at));
        } else if (roll == 9) {
            list.clear();
            ref.clear();
        }
        ASSERT_EQ(list.size(), ref.size()) << "step " << step;
        ASSERT_EQ(list.empty(), ref.empty());
        ASSERT_EQ(std::vector<int>(list.begin(), list.end()), ref) << "step " << step;
        for (size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(list[i], ref[i]);
    }
}

}  // namespace
