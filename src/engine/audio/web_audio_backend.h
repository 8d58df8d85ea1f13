#pragma once
#include <memory>

#include "engine/audio/audio_backend.h"

namespace eng {

// Plays the mixer through the page's audio. Browsers let a page make sound only after the player
// has touched it, so the audio graph is built on the first touch, click or key; from then on the
// browser's audio callback pulls Mixer::mix() on the page's one thread. The sound is suspended
// while the tab is hidden. Page-side figures for tests: Module.pinfoldAudio.state() ("none" before
// the first touch), .pulled (samples mixed) and .peak.
class WebAudioBackend : public AudioBackend {
public:
    WebAudioBackend() = default;
    ~WebAudioBackend() override;

    bool start(Mixer& mixer) override;
    void shutdown() override;
};

std::unique_ptr<AudioBackend> openWebAudio();

}  // namespace eng
