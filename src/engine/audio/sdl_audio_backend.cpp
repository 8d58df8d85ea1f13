/*
 * Opens an SDL output device whose callback pulls blocks from the mixer. open() leaves the device
 * paused, start() hands over the mixer and sets it running, and shutdown() closes it. Each
 * successful start of SDL's audio subsystem is paired with one quit, either in open() when no
 * device opens or in shutdown().
 */
#include "engine/audio/sdl_audio_backend.h"

#include <SDL.h>

#include <cstring>

#include "engine/audio/audio_clip.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace eng {

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no sound: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<SdlAudioBackend> b(new SdlAudioBackend());
    SDL_AudioSpec want{};
    want.freq = AudioClip::kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &SdlAudioBackend::callback;
    want.userdata = b.get();
    SDL_AudioSpec have{};
    // The final 0 allows no change of format, so the callback can rely on mono floats at the rate
    // asked for.
    b->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (b->device_ == 0) {
        error = std::string("no sound device: ") + SDL_GetError();
        // The destructor of b will not quit a second time, since shutdown() returns early while
        // device_ is 0.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return b;
}

SdlAudioBackend::~SdlAudioBackend() { shutdown(); }

void SdlAudioBackend::callback(void* self, unsigned char* stream, int len) {
    auto* b = static_cast<SdlAudioBackend*>(self);
    float* out = reinterpret_cast<float*>(stream);
    // len is in bytes: 4096 bytes are 1024 mono samples.
    const int frames = len / static_cast<int>(sizeof(float));
    if (b->mixer_)
        b->mixer_->mix(out, frames);
    else
        std::memset(stream, 0, static_cast<size_t>(len));
}

bool SdlAudioBackend::start(Mixer& mixer) {
    if (device_ == 0) return false;
    // Keeps the callback out while the pointer is set; playback is released only afterwards.
    SDL_LockAudioDevice(device_);
    mixer_ = &mixer;
    SDL_UnlockAudioDevice(device_);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void SdlAudioBackend::shutdown() {
    // Makes a second call harmless, as when the destructor follows an explicit shutdown().
    if (device_ == 0) return;
    // Closing waits for a running callback, so the mixer is not touched afterwards.
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_ = nullptr;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<AudioBackend> openDesktopAudio() {
    std::string err;
    if (auto b = SdlAudioBackend::open(err)) return b;
    log::info("audio: " + err + "; playing silently");
    return std::make_unique<NullAudioBackend>();
}

}  // namespace eng
