#include "engine/physics/detail/pair_table.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

namespace {

// Random inserts and erases against an ordered map: every probe chain must survive deletions.
TEST(PairTable, MatchesAReferenceMapThroughChurn) {
    eng::physics_detail::PairTable t;
    std::map<std::uint64_t, int> ref;
    std::mt19937_64 rng(7);
    for (int step = 0; step < 200000; ++step) {
        // A small key space forces collisions and re-use.
        std::uint64_t key = (rng() % 512) << 32 | (rng() % 64);
        if (rng() % 3 == 0) {
            t.erase(key);
            ref.erase(key);
        } else {
            int v = static_cast<int>(rng() % 1000);
            t.insert(key, v);
            ref[key] = v;
        }
        if (step % 997 == 0) {
            ASSERT_EQ(t.size(), ref.size());
            for (auto& [k, v] : ref) ASSERT_EQ(t.find(k), v);
        }
    }
    for (std::uint64_t k = 0; k < 4096; ++k) {
        auto it = ref.find(k << 32 | (k % 64));
        EXPECT_EQ(t.find(k << 32 | (k % 64)), it == ref.end() ? -1 : it->second);
    }
}

}  // namespace
