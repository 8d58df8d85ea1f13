#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/mixer.h"
#include "engine/core/engine.h"

namespace eng {

// The audio module: clips synthesized from recipes and cached by resource path, the mixer, and
// the back end that plays the mix. Each frame (render slot) it hands the sources' fields to the
// mixer and, for a back end without its own thread, mixes that frame's samples into it.
class AudioSystem : public EngineModule {
public:
    AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend);
    ~AudioSystem() override;
    /// The AudioSystem of the running game, or nullptr.
    static AudioSystem* current();

    /// The clip of a recipe ("audio/win" -> content/audio/win.json), checked on first use and
    /// cached; nullptr after logging an error naming the file and the field (cached too). Its
    /// samples are made in the background (ClipLibrary): it plays as far as it is made.
    std::shared_ptr<const AudioClip> clip(const std::string& path);
    /// Starts making every recipe under content/audio in the background, so that clips are made
    /// before anything plays them, and notes which file is which, so that the first play of a
    /// clip does not look at the file again (the sounds are the files as they were then). Never
    /// waits.
    void preloadAll();
    void clearCache() {
        cache_.clear();
        preloaded_.clear();
    }

    Mixer& mixer() { return mixer_; }
    AudioBackend& backend() { return *backend_; }
    /// The back end as a NullAudioBackend, or nullptr.
    NullAudioBackend* nullBackend() { return dynamic_cast<NullAudioBackend*>(backend_.get()); }

    void render() override;

    /// Used by AudioSource.
    int registerSource(AudioSource& s);
    void unregisterSource(AudioSource& s);
    void notify(AudioNotice::Kind kind, const AudioSource& s, const std::string& clipName);

private:
    Engine& engine_;
    Mixer mixer_;
    std::unique_ptr<AudioBackend> backend_;
    bool backendPulls_ = false;
    double pendingFrames_ = 0;  ///< fractional samples carried between frames
    std::vector<float> scratch_;
    std::vector<AudioSource*> sources_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> cache_;
    std::unordered_map<std::string, std::string> preloaded_;  ///< path -> the library's key of its file
};

// Registers the AudioSource component ("clip", "mute", "loop", "volume", "playOnAwake") and adds
// the AudioSystem with the given back end (a NullAudioBackend when null).
AudioSystem& installAudio(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);

}  // namespace eng
