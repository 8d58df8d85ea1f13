#include "app/desktop_capture.h"

#include <cmath>
#include <cstdio>

#include "engine/core/capture.h"
#include "engine/core/engine.h"

namespace app {

CaptureSchedule::CaptureSchedule(const Options& opt)
    : finalFile_(opt.capture), dir_(opt.captureDir), every_(opt.captureEvery), next_(opt.captureEvery) {}

void CaptureSchedule::afterFrame(eng::Engine& engine) {
    if (every_ <= 0 || dir_.empty()) return;
    if (engine.time().time + 1e-9 < next_) return;
    // One picture per interval even after a long frame; computed, not stepped, so a tiny
    // interval can never stall here.
    next_ = (std::floor((engine.time().time + 1e-9) / every_) + 1) * every_;
    char name[32];
    std::snprintf(name, sizeof name, "frame-%04d.png", ++counter_);
    if (eng::capture::saveScreen(dir_ / name)) ++saved_;
}

void CaptureSchedule::atEnd(eng::Engine&) {
    if (finalFile_.empty()) return;
    if (eng::capture::saveScreen(finalFile_))
        ++saved_;
    else
        std::fprintf(stderr, "pinfold: could not write the capture %s\n", finalFile_.string().c_str());
}

}  // namespace app
