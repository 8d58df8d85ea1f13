/*
 * Stands in for a sound device by measuring the samples it is handed and keeping a bounded log of
 * notices.
 */
#include "engine/audio/audio_backend.h"

#include <cmath>
#include <cstddef>

namespace eng {

void NullAudioBackend::submit(const float* samples, int frames) {
    if (!samples || frames <= 0) return;
    framesMixed += frames;
    for (int i = 0; i < frames; ++i) {
        float a = std::fabs(samples[i]);
        // The peak only rises here; clear() puts it back to 0.
        if (a > peak) peak = a;
        if (a > 1e-4f) ++audibleFrames;
    }
}

// With 4096 notices kept, the oldest 2048 go before the new one is added, leaving 2049.
void NullAudioBackend::notice(const AudioNotice& n) {
    // Dropping the older half at once keeps the cost per notice constant.
    if (notices.size() >= kKeptNotices)
        notices.erase(notices.begin(), notices.begin() + static_cast<std::ptrdiff_t>(kKeptNotices / 2));
    notices.push_back(n);
}

std::vector<AudioNotice> NullAudioBackend::ofKind(AudioNotice::Kind k) const {
    std::vector<AudioNotice> out;
    for (auto& n : notices)
        if (n.kind == k) out.push_back(n);
    return out;
}

}  // namespace eng
