/*
 * Connects a source's public fields and calls to the mixer, which knows the source by a numeric
 * id. The first call that needs the audio system finds it and registers the source; an id of 0
 * means not registered. Since mute, loop and volume can be written directly, their last sent
 * values are kept and differences are passed on before a sound starts. Play, one-shot, stop and
 * mute changes are also reported to the audio system as notices.
 */
#include "engine/audio/audio_source.h"

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

AudioSystem* AudioSource::system() {
    if (!system_) {
        Engine* e = gameObject().engine() ? gameObject().engine() : Engine::current();
        system_ = e ? e->module<AudioSystem>() : nullptr;
    }
    // The id has to be set before syncFields, which does nothing while it is 0.
    if (system_ && id_ == 0) {
        id_ = system_->registerSource(*this);
        syncFields();
    }
    return system_;
}

void AudioSource::syncFields() {
    if (!system_ || id_ == 0) return;
    Mixer& m = system_->mixer();
    if (mute != sentMute_) {
        sentMute_ = mute;
        m.setMute(id_, mute);
        system_->notify(mute ? AudioNotice::Kind::Mute : AudioNotice::Kind::Unmute, *this, "");
    }
    if (loop != sentLoop_) {
        sentLoop_ = loop;
        m.setLoop(id_, loop);
    }
    if (volume != sentVolume_) {
        sentVolume_ = volume;
        m.setVolume(id_, volume);
    }
}

// Looks the clip up again only when the path has changed since the last attempt. An equal path
// with no clip marks a failed attempt, which is not repeated.
std::shared_ptr<const AudioClip> AudioSource::currentClip() {
    if (clip.empty()) {
        clip_.reset();
        loadedPath_.clear();
        return nullptr;
    }
    if (clip_ && loadedPath_ == clip) return clip_;
    if (loadedPath_ == clip && !clip_) return nullptr;  // failed before; the system logged it once
    loadedPath_ = clip;
    AudioSystem* sys = system();
    clip_ = sys ? sys->clip(clip) : nullptr;
    return clip_;
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
    clip_ = std::move(c);
    clip = clip_ ? clip_->name() : std::string();
    // Matching the path to the clip lets currentClip return this very object without a lookup.
    loadedPath_ = clip;
}

void AudioSource::setClip(const std::string& clipPath) {
    clip = clipPath;
    // Forgetting the path forces a new lookup, even for the same path or after a failure.
    loadedPath_.clear();
    clip_.reset();
}

void AudioSource::play() {
    if (!isActiveAndEnabled()) {
        log::warn("audio source on '" + gameObject().name + "' is inactive: not playing '" + clip + "'");
        return;
    }
    AudioSystem* sys = system();
    if (!sys) return;
    // Sends fields written directly since the last call, so the sound starts with the current
    // mute, loop and volume.
    syncFields();
    auto c = currentClip();
    if (!c) {
        if (!clip.empty()) log::warn("audio source on '" + gameObject().name + "': clip '" + clip + "' cannot play");
        return;
    }
    sys->mixer().play(id_, c);
    sys->notify(AudioNotice::Kind::Play, *this, c->name());
}

void AudioSource::stop() {
    AudioSystem* sys = system();
    if (!sys) return;
    sys->mixer().stop(id_);
    sys->notify(AudioNotice::Kind::Stop, *this, "");
}

void AudioSource::playOneShot(std::shared_ptr<const AudioClip> c, float volumeScale) {
    if (!c) return;
    if (!isActiveAndEnabled()) {
        log::warn("audio source on '" + gameObject().name + "' is inactive: not playing '" + c->name() + "'");
        return;
    }
    AudioSystem* sys = system();
    if (!sys) return;
    syncFields();
    sys->mixer().playOneShot(id_, c, volumeScale);
    sys->notify(AudioNotice::Kind::OneShot, *this, c->name());
}

void AudioSource::playOneShot(const std::string& clipPath, float volumeScale) {
    AudioSystem* sys = system();
    if (!sys) return;
    // A lookup that gives no clip ends quietly in the overload's null check.
    playOneShot(sys->clip(clipPath), volumeScale);
}

// These three use system_ rather than system(), so asking never registers a source; an
// unregistered one reads as silent.
bool AudioSource::isPlaying() const { return system_ && id_ != 0 && system_->mixer().isPlaying(id_); }
int AudioSource::oneShotsPlaying() const { return system_ && id_ != 0 ? system_->mixer().oneShotCount(id_) : 0; }
float AudioSource::time() const { return system_ && id_ != 0 ? system_->mixer().playbackTime(id_) : 0.0f; }

void AudioSource::setMute(bool m) {
    mute = m;
    if (system()) syncFields();
}
void AudioSource::setLoop(bool l) {
    loop = l;
    if (system()) syncFields();
}
void AudioSource::setVolume(float v) {
    volume = v;
    if (system()) syncFields();
}

void AudioSource::onEnable() {
    // system() comes first so that the source is registered even when playOnAwake is off.
    if (system() && playOnAwake) play();
}

void AudioSource::onDisable() {
    // The check keeps a silent source from sending a Stop notice each time it is disabled.
    if (system_ && id_ != 0 && (system_->mixer().isPlaying(id_) || system_->mixer().oneShotCount(id_) > 0)) stop();
}

void AudioSource::onDestroy() {
    // Must run while id_ and system_ are still set; clearing them afterwards makes the queries
    // above return their idle values.
    if (system_ && id_ != 0) system_->unregisterSource(*this);
    id_ = 0;
    system_ = nullptr;
}

}  // namespace eng
