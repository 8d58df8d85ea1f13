#include "engine/audio/audio_backend.h"

#include <cmath>

namespace eng {

void NullAudioBackend::submit(const float* samples, int frames) {
    if (!samples || frames <= 0) return;
    framesMixed += frames;
    for (int i = 0; i < frames; ++i) {
        float a = std::fabs(samples[i]);
        if (a > peak) peak = a;
        if (a > 1e-4f) ++audibleFrames;
    }
}

std::vector<AudioNotice> NullAudioBackend::ofKind(AudioNotice::Kind k) const {
    std::vector<AudioNotice> out;
    for (auto& n : notices)
        if (n.kind == k) out.push_back(n);
    return out;
}

}  // namespace eng
