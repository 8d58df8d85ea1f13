#pragma once
#include <memory>
#include <mutex>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace eng {

// Sums the sounds of every source into one mono float stream. The game thread changes sources
// through the calls below; an audio back end may call mix() from its own thread. Both sides take
// one mutex for a short while (mix of a callback's block, or one command); the mixer never
// touches game objects, and ended voices are dropped (their clips released) on the game thread
// only, in collectFinished.
class Mixer {
public:
    using SourceId = int;

    SourceId addSource();
    /// Stops and forgets the source; its id is not reused.
    void removeSource(SourceId id);

    /// Replaces the source's current clip and starts it from its first sample.
    void play(SourceId id, std::shared_ptr<const AudioClip> clip);
    /// Adds a clip that plays once on top of whatever the source plays.
    void playOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volumeScale = 1);
    /// Silences the current clip and the source's one-shots.
    void stop(SourceId id);
    /// A muted source goes on playing silently (its clips still advance).
    void setMute(SourceId id, bool mute);
    void setLoop(SourceId id, bool loop);
    void setVolume(SourceId id, float volume);  ///< 0..1, clamped

    bool isPlaying(SourceId id) const;      ///< the current clip, not the one-shots
    int oneShotCount(SourceId id) const;    ///< one-shots still sounding
    float playbackTime(SourceId id) const;  ///< seconds into the current clip

    /// Writes `frames` samples (mono, 44100 Hz), the sum of every audible voice, clamped to -1..1.
    /// Safe to call from an audio thread.
    void mix(float* out, int frames);
    /// Drops one-shots that have ended; game thread.
    void collectFinished();

    float masterVolume() const;
    void setMasterVolume(float v);

private:
    struct Voice {
        std::shared_ptr<const AudioClip> clip;
        long long pos = 0;
        float scale = 1;
        bool done = false;
    };
    struct Source {
        SourceId id = 0;
        float volume = 1;
        bool mute = false;
        bool loop = false;
        bool playing = false;
        Voice main;
        std::vector<Voice> oneShots;
    };
    Source* find(SourceId id);
    const Source* find(SourceId id) const;

    mutable std::mutex mutex_;
    std::vector<Source> sources_;
    SourceId nextId_ = 1;
    float master_ = 1;
};

}  // namespace eng
