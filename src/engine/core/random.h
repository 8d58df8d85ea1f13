#pragma once
#include <cstdint>
#include <random>

namespace eng {

// The game's one source of randomness; headless runs seed it for repeatable results.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) : gen_(seed) {}
    void seed(std::uint64_t s) { gen_.seed(s); }
    /// Uniform in [lo, hi).
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    /// Uniform integer in [lo, hi) (hi exclusive); returns lo when hi <= lo.
    int range(int lo, int hi) {
        if (hi <= lo) return lo;
        return lo + static_cast<int>(gen_() % static_cast<std::uint64_t>(hi - lo));
    }
    /// Uniform in [0, 1).
    float unit() { return static_cast<float>(gen_() >> 40) / static_cast<float>(1ull << 24); }

private:
    std::mt19937_64 gen_;
};

}  // namespace eng
