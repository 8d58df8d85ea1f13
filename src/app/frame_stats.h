#pragma once
#include <string>
#include <vector>

namespace app {

// How long each frame of a run took to compute, in milliseconds, and the one line --stats prints
// about them: "frame time: median X ms, p99 Y ms, max Z ms (frame N)".
class FrameTimes {
public:
    // One frame: its number in the run (the engine's frame count before it) and its cost.
    void add(long long frame, double ms);
    bool empty() const { return ms_.empty(); }
    size_t size() const { return ms_.size(); }
    // Nearest rank: the smallest time that at least q of the frames do not exceed.
    double percentile(double q) const;
    double max() const { return maxMs_; }
    long long maxFrame() const { return maxFrame_; }
    std::string line() const;

private:
    std::vector<double> ms_;
    double maxMs_ = 0;
    long long maxFrame_ = -1;
};

}  // namespace app
