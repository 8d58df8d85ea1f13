/*
 * Collects the cost of each frame and sums the run up in one line, keeping the maximum as frames
 * arrive and working out percentiles only on request.
 */
#include "app/frame_stats.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

void FrameTimes::add(long long frame, double ms) {
    // Of equal maxima the earliest frame is kept.
    if (ms_.empty() || ms > maxMs_) {
        maxMs_ = ms;
        maxFrame_ = frame;
    }
    ms_.push_back(ms);
}

double FrameTimes::percentile(double q) const {
    if (ms_.empty()) return 0;
    // A copy, because nth_element reorders what it searches.
    std::vector<double> v = ms_;
    const size_t n = v.size();
    // For 200 frames, 0.99 gives rank 198; 0 is raised to rank 1.
    size_t rank = static_cast<size_t>(std::ceil(std::clamp(q, 0.0, 1.0) * static_cast<double>(n)));
    rank = std::clamp<size_t>(rank, 1, n);
    std::nth_element(v.begin(), v.begin() + static_cast<long>(rank - 1), v.end());
    return v[rank - 1];
}

std::string FrameTimes::line() const {
    if (ms_.empty()) return "frame time: no frames";
    char buf[160];
    std::snprintf(buf, sizeof buf, "frame time: median %.3f ms, p99 %.3f ms, max %.3f ms (frame %lld)", percentile(0.5),
                  percentile(0.99), maxMs_, maxFrame_);
    return buf;
}

}  // namespace app
