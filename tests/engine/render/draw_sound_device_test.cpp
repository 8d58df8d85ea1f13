#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "engine/audio/mixer.h"
#include "engine/audio/sdl_audio_backend.h"
#include "support/test_engine.h"

using testing_support::TempDir;

namespace {

std::shared_ptr<const eng::AudioClip> tone(const char* name, float hz, float seconds, float level) {
    std::vector<float> s(static_cast<size_t>(seconds * eng::AudioClip::kSampleRate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = level * std::sin(2 * eng::kPi * hz * static_cast<float>(i) / eng::AudioClip::kSampleRate);
    return std::make_shared<eng::AudioClip>(name, std::move(s));
}

// Music that loops and an effect on top, as the game plays them.
void startSounds(eng::Mixer& m) {
    auto id = m.addSource();
    m.setLoop(id, true);
    m.play(id, tone("music", 220, 0.1f, 0.3f));
    m.playOneShot(id, tone("effect", 880, 0.05f, 0.3f));
}

}  // namespace

// The sound device is SDL's file-writing one here, so what the device is fed can be read back.
TEST(SoundDevice, TheDevicePlaysExactlyWhatTheMixerMakesLoopsAndAll) {
    TempDir dir;
    const auto file = dir.path() / "device.raw";
    SDL_setenv("SDL_AUDIODRIVER", "disk", 1);
    SDL_setenv("SDL_DISKAUDIOFILE", file.string().c_str(), 1);
    SDL_setenv("SDL_DISKAUDIODELAY", "1", 1);
    std::string err;
    auto backend = eng::SdlAudioBackend::open(err);
    unsetenv("SDL_AUDIODRIVER");
    if (!backend) GTEST_SKIP() << "no file sound device in this SDL: " << err;
    eng::Mixer live;
    startSounds(live);
    ASSERT_TRUE(backend->start(live));
    // Half a second of sound: five passes of the looping clip. The device writes silent blocks
    // of 1024 samples while it waits to be started; the sound begins at a block's start.
    const size_t want = eng::AudioClip::kSampleRate / 2, block = 1024;
    std::vector<float> all;
    size_t off = 0;
    for (int i = 0; i < 1000; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!std::filesystem::exists(file)) continue;
        std::ifstream in(file, std::ios::binary);
        all.assign(std::filesystem::file_size(file) / sizeof(float), 0.0f);
        in.read(reinterpret_cast<char*>(all.data()), static_cast<std::streamsize>(all.size() * sizeof(float)));
        auto first = std::find_if(all.begin(), all.end(), [](float v) { return v != 0; });
        if (first == all.end()) continue;
        off = static_cast<size_t>(first - all.begin()) / block * block;
        if (all.size() >= off + want) break;
    }
    backend->shutdown();
    ASSERT_GE(all.size(), off + want);
    std::vector<float> got(all.begin() + static_cast<std::ptrdiff_t>(off),
                           all.begin() + static_cast<std::ptrdiff_t>(off + want));

    eng::Mixer reference;
    startSounds(reference);
    std::vector<float> expect(want);
    reference.mix(expect.data(), static_cast<int>(want));
    for (size_t i = 0; i < want; i += 97) ASSERT_FLOAT_EQ(got[i], expect[i]) << "sample " << i;
    // Still sounding after the clip's own length: it loops.
    float late = 0;
    for (size_t i = want - 2000; i < want; ++i) late = std::max(late, std::fabs(got[i]));
    EXPECT_GT(late, 0.2f);
}

TEST(SoundDevice, WithoutADeviceTheGamePlaysSilently) {
    SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    auto backend = eng::openDesktopAudio();
    unsetenv("SDL_AUDIODRIVER");
    ASSERT_TRUE(backend);
    EXPECT_TRUE(dynamic_cast<eng::NullAudioBackend*>(backend.get()));
}
