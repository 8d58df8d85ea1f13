#pragma once
#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/core/reflect_fwd.h"

namespace eng {

// A sound: mono float samples at 44100 Hz. A clip made in the background is filled front to
// back; samples before ready() are final and never change, so the mixer's thread may play them
// while the rest is still being made. A clip built from samples is ready at once.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, const std::vector<float>& samples)
        : name_(std::move(name)),
          frames_(static_cast<int>(samples.size())),
          samples_(uncleared(samples.size())),
          ready_(frames_) {
        std::copy(samples.begin(), samples.end(), samples_.get());
    }
    /// `frames` samples for its maker to write through fill() before it publishes them. They are
    /// not cleared here: a long clip's megabytes would all be touched in the frame that asks for
    /// it, and the maker writes each piece whole anyway.
    AudioClip(std::string name, int frames)
        : name_(std::move(name)),
          frames_(frames > 0 ? frames : 0),
          samples_(uncleared(static_cast<size_t>(frames_))),
          ready_(0) {}

    const std::string& name() const { return name_; }  ///< the recipe's resource path, "audio/win"
    /// Every sample; only those before ready() are final (or even written).
    std::span<const float> samples() const { return {samples_.get(), static_cast<size_t>(frames_)}; }
    int frameCount() const { return frames_; }
    float length() const { return static_cast<float>(frames_) / kSampleRate; }  ///< seconds
    int ready() const { return ready_.load(std::memory_order_acquire); }
    bool complete() const { return ready() >= frameCount(); }

    /// For its maker: the samples from `ready()` on, then how many are now final.
    float* fill() { return samples_.get(); }
    void publish(int frames) { ready_.store(frames, std::memory_order_release); }

private:
    // Storage left as it is: make_unique would clear it.
    static std::unique_ptr<float[]> uncleared(size_t n) { return std::unique_ptr<float[]>(new float[n]); }

    std::string name_;
    int frames_;
    std::unique_ptr<float[]> samples_;
    std::atomic<int> ready_;
};

// A checked recipe that makes its clip piece by piece (see synth.cpp).
class ClipMaker {
public:
    virtual ~ClipMaker() = default;
    /// The clip being made (ready() grows as pieces are made).
    virtual std::shared_ptr<const AudioClip> clip() const = 0;
    /// Makes up to `frames` more samples; false once the clip is complete.
    virtual bool makeSome(int frames) = 0;
};

// Checks a recipe; nullptr with "<where>: <field>: <problem>" in err. Nothing is synthesized yet.
std::unique_ptr<ClipMaker> clipMaker(const Json& recipe, const std::string& name, const std::string& where,
                                     std::string& err);

// Synthesizes a whole clip from a recipe (see synth.cpp for the format); nullptr with
// "<where>: <field>: <problem>" in err.
std::shared_ptr<const AudioClip> synthesizeClip(const Json& recipe, const std::string& name, const std::string& where,
                                                std::string& err);

}  // namespace eng
