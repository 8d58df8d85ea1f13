#pragma once
#include <string>
#include <vector>

namespace eng {

class Mixer;
class AudioSource;

// What the game asked of a source, as the back end is told of it on the game thread.
struct AudioNotice {
    enum class Kind { Play, OneShot, Stop, Mute, Unmute };
    Kind kind = Kind::Play;
    std::string clip;                        ///< clip name ("audio/win"); empty for stop and mute changes
    std::string source;                      ///< name of the source's object
    const AudioSource* sourcePtr = nullptr;  ///< for identity only; do not keep it
    bool muted = false;                      ///< the source's mute flag at that moment
};

// Where mixed sound goes. A back end with its own audio thread (the desktop's) pulls
// Mixer::mix() from that thread; one without (headless, tests) has the frame loop mix each
// frame's samples and hand them over through submit().
class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// Called once when the audio module starts. Return true when the back end will pull
    /// mixer.mix() itself from now until shutdown() returns.
    virtual bool start(Mixer& mixer) = 0;
    /// Called once before the mixer goes away; must not return while a mix() call is running.
    virtual void shutdown() {}
    /// A frame's worth of mixed samples (only for back ends that do not pull).
    virtual void submit(const float* /*samples*/, int /*frames*/) {}
    /// Every play, one-shot, stop and mute change, on the game thread.
    virtual void notice(const AudioNotice& /*n*/) {}
};

// Plays nothing; records every notice and measures what the mixer produced, for tests and
// headless runs.
class NullAudioBackend : public AudioBackend {
public:
    bool start(Mixer&) override { return false; }
    void submit(const float* samples, int frames) override;
    void notice(const AudioNotice& n) override;

    /// The latest notices, at most kKeptNotices: a long headless run must not grow with its sounds.
    static constexpr size_t kKeptNotices = 4096;
    std::vector<AudioNotice> notices;
    long long framesMixed = 0;
    float peak = 0;               ///< largest absolute sample since the last clear
    long long audibleFrames = 0;  ///< samples with |s| > 1e-4
    void clear() {
        notices.clear();
        framesMixed = 0;
        peak = 0;
        audibleFrames = 0;
    }
    /// Notices of one kind, in order.
    std::vector<AudioNotice> ofKind(AudioNotice::Kind k) const;
};

}  // namespace eng
