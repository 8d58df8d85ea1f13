#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/reflect.h"

namespace eng {

// A sound ready to play: mono float samples at 44100 Hz, immutable once made, so the mixer's
// thread may read it while the game holds it too.
class AudioClip {
public:
    static constexpr int kSampleRate = 44100;

    AudioClip(std::string name, std::vector<float> samples) : name_(std::move(name)), samples_(std::move(samples)) {}

    const std::string& name() const { return name_; }   // the recipe's resource path, "audio/win"
    const std::vector<float>& samples() const { return samples_; }
    int frameCount() const { return static_cast<int>(samples_.size()); }
    float length() const { return static_cast<float>(samples_.size()) / kSampleRate; }   // seconds

private:
    std::string name_;
    std::vector<float> samples_;
};

// Synthesizes a clip from a recipe (see synth.cpp for the format); nullptr with
// "<where>: <field>: <problem>" in err.
std::shared_ptr<const AudioClip> synthesizeClip(const Json& recipe, const std::string& name,
                                                const std::string& where, std::string& err);

}  // namespace eng
