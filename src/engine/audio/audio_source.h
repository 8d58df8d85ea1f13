#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace eng {

class AudioClip;
class AudioSystem;

// Plays one current clip at a time (play, stop, loop) and fires one-shots on top of it. A muted
// source keeps playing silently. The fields may be changed directly; the audio module hands
// their values to the mixer every frame, and the setters do so at once.
// Sound needs an active source: play requests on an inactive one are ignored with a warning,
// and deactivation stops everything it plays.
class AudioSource : public Component {
public:
    std::string clip;  ///< resource path of the current clip's recipe, e.g. "audio/bgMain1"
    bool mute = false;
    bool loop = false;
    float volume = 1;          ///< 0..1
    bool playOnAwake = false;  ///< start the clip when the source becomes active

    /// The current clip from its first sample (again, when it is already playing).
    void play();
    void stop();
    /// Plays the clip once on top of everything else on this source; the source's mute and
    /// volume apply. A null clip does nothing.
    void playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale = 1);
    void playOneShot(const std::string& clipPath, float volumeScale = 1);
    /// True while the current clip plays (muted or not); one-shots do not count.
    bool isPlaying() const;
    int oneShotsPlaying() const;
    float time() const;  ///< seconds into the current clip

    void setMute(bool m);
    void setLoop(bool l);
    void setVolume(float v);
    /// Makes c the current clip (not started); `clip` becomes its name.
    void setClip(std::shared_ptr<const AudioClip> c);
    void setClip(const std::string& clipPath);
    /// The current clip, loaded from `clip` if needed; nullptr when there is none or it is bad.
    std::shared_ptr<const AudioClip> currentClip();

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AudioSystem;
    AudioSystem* system();
    void syncFields();

    std::shared_ptr<const AudioClip> clip_;
    std::string loadedPath_;
    int id_ = 0;  ///< mixer source id; 0 until first registered
    AudioSystem* system_ = nullptr;
    bool sentMute_ = false;
    bool sentLoop_ = false;
    float sentVolume_ = 1;
};

}  // namespace eng
