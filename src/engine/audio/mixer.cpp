/*
 * Mixes each source's current clip and its one-shots into one block of samples. Commands change
 * the sources under mutex_, and mix() holds the same mutex while it advances the voices' positions
 * and marks the ended ones. Ended one-shots stay in their source until collectFinished() takes
 * them out. Commands for an unknown id do nothing, and queries answer false or 0.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace eng {

// The caller holds mutex_. The pointer is good only until sources_ changes, so it must not be kept
// past the lock.
Mixer::Source* Mixer::find(SourceId id) {
    for (auto& s : sources_)
        if (s.id == id) return &s;
    return nullptr;
}
const Mixer::Source* Mixer::find(SourceId id) const {
    for (auto& s : sources_)
        if (s.id == id) return &s;
    return nullptr;
}

Mixer::SourceId Mixer::addSource() {
    std::lock_guard lock(mutex_);
    Source s;
    s.id = nextId_++;
    sources_.push_back(std::move(s));
    return sources_.back().id;
}

void Mixer::removeSource(SourceId id) {
    // Clips are released outside the lock, so the audio thread never waits on a free.
    std::vector<Source> gone;
    {
        std::lock_guard lock(mutex_);
        auto it = std::find_if(sources_.begin(), sources_.end(), [id](const Source& s) { return s.id == id; });
        if (it == sources_.end()) return;
        gone.push_back(std::move(*it));
        sources_.erase(it);
    }
}

void Mixer::play(SourceId id, std::shared_ptr<const AudioClip> clip) {
    // Declared before the lock and so destroyed after it: if this was the last reference to the
    // replaced clip, the free happens with the mutex released.
    std::shared_ptr<const AudioClip> old;
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    old = std::move(s->main.clip);
    s->main = Voice{std::move(clip), 0, 1, false};
    // A null clip leaves the source stopped at position 0. Its one-shots, mute, loop and volume
    // are untouched.
    s->playing = s->main.clip != nullptr;
}

void Mixer::playOneShot(SourceId id, std::shared_ptr<const AudioClip> clip, float volumeScale) {
    if (!clip) return;
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    // std::clamp would let a NaN through, and one NaN gain would spoil the whole mix. Infinity
    // becomes 0 too, not the upper limit.
    if (!std::isfinite(volumeScale)) volumeScale = 0;
    s->oneShots.push_back(Voice{std::move(clip), 0, std::clamp(volumeScale, 0.0f, 4.0f), false});
}

void Mixer::stop(SourceId id) {
    std::lock_guard lock(mutex_);
    Source* s = find(id);
    if (!s) return;
    s->playing = false;
    s->main.pos = 0;
    // Only marked here: they stop counting as sounding at once, and collectFinished() releases
    // their clips.
    for (auto& v : s->oneShots) v.done = true;
}

void Mixer::setMute(SourceId id, bool mute) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->mute = mute;
}
void Mixer::setLoop(SourceId id, bool loop) {
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->loop = loop;
}
void Mixer::setVolume(SourceId id, float volume) {
    if (!std::isfinite(volume)) volume = 0;
    std::lock_guard lock(mutex_);
    if (Source* s = find(id)) s->volume = std::clamp(volume, 0.0f, 1.0f);
}

bool Mixer::isPlaying(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    return s && s->playing;
}
int Mixer::oneShotCount(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    if (!s) return 0;
    return static_cast<int>(
        std::count_if(s->oneShots.begin(), s->oneShots.end(), [](const Voice& v) { return !v.done; }));
}
float Mixer::playbackTime(SourceId id) const {
    std::lock_guard lock(mutex_);
    const Source* s = find(id);
    // 22050 samples in is 0.5 s. A clip that ran to its end keeps its full length as the time
    // until play() or stop() resets it.
    return s ? static_cast<float>(s->main.pos) / AudioClip::kSampleRate : 0.0f;
}

float Mixer::masterVolume() const {
    std::lock_guard lock(mutex_);
    return master_;
}
void Mixer::setMasterVolume(float v) {
    if (!std::isfinite(v)) v = 0;
    std::lock_guard lock(mutex_);
    master_ = std::clamp(v, 0.0f, 1.0f);
}

namespace {
// Adds up to `frames` samples of a voice; returns false once the clip has ended. A clip still
// being made plays as far as it is made and then waits there: it goes on late, never with a gap.
bool addVoice(float* out, int frames, long long& pos, const AudioClip& clip, float gain, bool loop) {
    const long long n = clip.frameCount();
    // An empty clip ends at once even when looping; otherwise it would wait for samples for ever
    // and count as playing.
    if (n == 0) return false;
    long long ready = clip.ready();
    const float* samples = clip.samples().data();
    for (int i = 0; i < frames; ++i) {
        if (pos >= n) {
            if (!loop) return false;
            pos = 0;
        }
        // ready() is asked again only when the last known count is used up. With 4096 samples
        // ready, a voice at 3584 adds 512 to a block of 1024, then stays at 4096 and still counts
        // as playing.
        if (pos >= ready && (ready = clip.ready()) <= pos) return true;
        if (gain != 0) out[i] += samples[pos] * gain;
        ++pos;
    }
    // A clip whose last sample falls on the block's end is reported ended now, not one block
    // later. A looping one may stop at n and wraps in the next call.
    return loop || pos < n;
}
}  // namespace

void Mixer::mix(float* out, int frames) {
    if (!out || frames <= 0) return;
    std::fill(out, out + frames, 0.0f);
    std::lock_guard lock(mutex_);
    for (auto& s : sources_) {
        // Muted sources still advance, so unmuting resumes where the sound has got to.
        float gain = s.mute ? 0.0f : s.volume * master_;
        if (s.playing && s.main.clip) {
            if (!addVoice(out, frames, s.main.pos, *s.main.clip, gain, s.loop)) s.playing = false;
        }
        for (auto& v : s.oneShots) {
            if (v.done || !v.clip) continue;
            // One-shots never loop, and their scale multiplies the source's gain: volume 0.5,
            // master 0.5 and scale 2 give 0.5.
            if (!addVoice(out, frames, v.pos, *v.clip, gain * v.scale, false)) v.done = true;
        }
    }
    // Clamped once, after everything is summed: 0.8 + 0.8 - 0.7 gives 0.9, whereas clamping along
    // the way would give 0.3.
    for (int i = 0; i < frames; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

void Mixer::collectFinished() {
    std::vector<Voice> gone;
    std::lock_guard lock(mutex_);
    for (auto& s : sources_) {
        // Moves the ended one-shots to the tail and keeps the others in their order, so the tail
        // can be moved out and erased in one go.
        auto it = std::stable_partition(s.oneShots.begin(), s.oneShots.end(), [](const Voice& v) { return !v.done; });
        std::move(it, s.oneShots.end(), std::back_inserter(gone));
        s.oneShots.erase(it, s.oneShots.end());
    }
    // `gone` is destroyed after the lock is released (declared before it).
}

}  // namespace eng
