#pragma once
#include <memory>
#include <string>

#include "engine/audio/audio_backend.h"

namespace eng {

// Plays the mixer through the default sound device: the device's own thread pulls Mixer::mix()
// in blocks of about 23 ms, so music loops and effects overlap exactly as the mixer sums them.
class SdlAudioBackend : public AudioBackend {
public:
    /// Opens the default output device (44100 Hz mono float; the library converts to what the
    /// device takes). nullptr with a message when there is no device.
    static std::unique_ptr<SdlAudioBackend> open(std::string& error);
    ~SdlAudioBackend() override;

    bool start(Mixer& mixer) override;
    /// Closes the device; returns only after the last mix() call has finished.
    void shutdown() override;

private:
    SdlAudioBackend() = default;
    static void callback(void* self, unsigned char* stream, int len);

    unsigned device_ = 0;
    Mixer* mixer_ = nullptr;
};

// The desktop's back end: the sound device when one opens, else the null back end (with a log line).
std::unique_ptr<AudioBackend> openDesktopAudio();

}  // namespace eng
