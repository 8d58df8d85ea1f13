#include "engine/audio/audio_system.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "engine/audio/clip_library.h"
#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/threads.h"

namespace eng {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : engine_(engine), backend_(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {
    backendPulls_ = backend_->start(mixer_);
}

AudioSystem::~AudioSystem() {
    // The back end's thread must be done with the mixer before the mixer goes.
    backend_->shutdown();
    for (AudioSource* s : sources_) {
        s->system_ = nullptr;
        s->id_ = 0;
    }
}

AudioSystem* AudioSystem::current() {
    Engine* e = Engine::current();
    return e ? e->module<AudioSystem>() : nullptr;
}

std::shared_ptr<const AudioClip> AudioSystem::clip(const std::string& path) {
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    ClipLibrary& library = ClipLibrary::shared();
    if (auto it = preloaded_.find(path); it != preloaded_.end())
        if (auto c = library.findKey(it->second)) return cache_[path] = c;
    const std::filesystem::path file = engine_.resources().fileFor(path);
    std::shared_ptr<const AudioClip> c = library.find(file);
    // The recipe is checked here, so that a bad one is reported by the frame that asks for it;
    // the samples are made in the background.
    if (!c) {
        // Resources logs a missing or unparsable file itself.
        if (auto asset = engine_.resources().load(path)) {
            std::string err;
            auto maker = clipMaker(asset->json, path, asset->file.string(), err);
            if (maker)
                c = library.make(asset->file, std::move(maker));
            else
                log::error("sound recipe " + err);
        }
    }
    cache_[path] = c;
    return c;
}

void AudioSystem::preloadAll() {
    const std::filesystem::path dir = engine_.resources().contentDir() / "audio";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json") files.push_back(it->path());
    // Longest first: the music tracks are what would keep a level's start waiting.
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
        std::error_code e1, e2;
        return std::filesystem::file_size(a, e1) > std::filesystem::file_size(b, e2);
    });
    for (const auto& f : files) {
        const std::string rel =
            std::filesystem::relative(f, engine_.resources().contentDir(), ec).replace_extension().generic_string();
        preloaded_[rel] = ClipLibrary::shared().preload(f, rel);
    }
}

void AudioSystem::render() {
    if (!kThreadsAvailable) {
        // A build without threads makes its sounds here, in what is left of the frame's first two
        // milliseconds: a frame already busy (a level's start) makes one piece, an idle one more.
        constexpr auto kMakingSlice = std::chrono::microseconds(2000);
        const auto left = kMakingSlice - (std::chrono::steady_clock::now() - engine_.frameStartedAt());
        ClipLibrary::shared().makeFor(
            std::max(std::chrono::microseconds(0), std::chrono::duration_cast<std::chrono::microseconds>(left)));
    }
    for (AudioSource* s : sources_) s->syncFields();
    if (!backendPulls_) {
        // Without an audio thread the frame loop plays the part of the sound card, so clips end
        // and one-shots retire in game time, as they would on the desktop.
        pendingFrames_ += static_cast<double>(engine_.time().deltaTime) * AudioClip::kSampleRate;
        int frames = static_cast<int>(std::floor(pendingFrames_));
        pendingFrames_ -= frames;
        if (frames > 0) {
            scratch_.resize(static_cast<size_t>(frames));
            mixer_.mix(scratch_.data(), frames);
            backend_->submit(scratch_.data(), frames);
        }
    }
    mixer_.collectFinished();
}

int AudioSystem::registerSource(AudioSource& s) {
    if (std::find(sources_.begin(), sources_.end(), &s) == sources_.end()) sources_.push_back(&s);
    int id = mixer_.addSource();
    // The mixer starts a source unmuted, looping off, at full volume.
    s.sentMute_ = false;
    s.sentLoop_ = false;
    s.sentVolume_ = 1;
    return id;
}

void AudioSystem::unregisterSource(AudioSource& s) {
    mixer_.removeSource(s.id_);
    sources_.erase(std::remove(sources_.begin(), sources_.end(), &s), sources_.end());
}

void AudioSystem::notify(AudioNotice::Kind kind, const AudioSource& s, const std::string& clipName) {
    AudioNotice n;
    n.kind = kind;
    n.clip = clipName;
    n.source = s.gameObject().name;
    n.sourcePtr = &s;
    n.muted = s.mute;
    backend_->notice(n);
}

AudioSystem& installAudio(Engine& engine, std::unique_ptr<AudioBackend> backend) {
    registry()
        .component<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("mute", &AudioSource::mute)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("Play", &AudioSource::play)
        .op("Stop", &AudioSource::stop);
    return *static_cast<AudioSystem*>(engine.addModule(std::make_unique<AudioSystem>(engine, std::move(backend))));
}

}  // namespace eng
