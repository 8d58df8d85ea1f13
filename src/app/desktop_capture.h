#pragma once
#include <filesystem>

#include "app/options.h"

namespace eng {
class Engine;
}

namespace app {

// The command line's captures, for both runners: --capture-every S DIR saves a frame each time
// S more seconds of game time have passed (DIR/frame-0001.png, ...), --capture FILE saves the
// last frame when the run ends.
class CaptureSchedule {
public:
    explicit CaptureSchedule(const Options& opt);
    // After each frame.
    void afterFrame(eng::Engine& engine);
    // When the run ends, before the quit notice.
    void atEnd(eng::Engine& engine);
    int saved() const { return saved_; }

private:
    std::filesystem::path finalFile_;
    std::filesystem::path dir_;
    double every_ = 0;
    double next_ = 0;
    int counter_ = 0;
    int saved_ = 0;
};

}  // namespace app
