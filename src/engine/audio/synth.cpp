// Clip synthesis from recipes in content/audio/*.json. The game ships no sound files: every
// effect and track is a few voices of simple waveforms, shaped by an envelope.
//
//   { "gain": 0.8,                 // optional, scales the mix (default 1)
//     "length": 2.0,               // optional, seconds: pads with silence or cuts (music loops)
//     "voices": [
//       { "type": "tone", "wave": "square", "freq": 440, "freqEnd": 880, "duration": 0.2,
//         "start": 0, "volume": 0.5, "duty": 0.5, "lowpass": 4000,
//         "envelope": { "attack": 0.01, "decay": 0.05, "sustain": 0.6, "release": 0.1 } },
//       { "type": "noise", "duration": 0.3, "volume": 0.3, "seed": 7 },
//       { "type": "notes", "wave": "triangle", "tempo": 120, "repeat": 2,
//         "notes": [ ["C4", 1], ["R", 0.5], ["E4", 0.5, 0.7] ] } ] }
//
// Waves: sine, square, triangle, saw, noise. "freqEnd" slides the pitch exponentially over
// the voice. A note is [name, beats] or [name, beats, velocity 0..1]; "R" is a rest; names are
// C D E F G A B with an optional # or b and an octave (A4 = 440 Hz). Each voice (each note) lasts
// exactly its duration: the envelope's release ends with it, so sequences keep their tempo.
// "comment" is allowed anywhere; any other unknown key is an error.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <numbers>

#include "engine/audio/audio_clip.h"
#include "engine/content/json_reader.h"

namespace eng {
namespace {

constexpr double kRate = AudioClip::kSampleRate;
// Bad content must not ask for gigabytes.
constexpr double kMaxSeconds = 180;
constexpr size_t kMaxVoices = 64;
// Ten times the longest music track's voices together.
constexpr double kMaxSoundingSeconds = 600;

enum class Wave { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
    double attack = 0.005, decay = 0, sustain = 1, release = 0.01;
};

struct Note {
    double freq = 0;  // 0 for a rest
    double beats = 0;
    double velocity = 1;
};

struct Voice {
    Wave wave = Wave::Sine;
    double freq = 440, freqEnd = 0;
    double duration = 0, start = 0, volume = 1, duty = 0.5, lowpass = 0;
    std::uint32_t seed = 1;
    Envelope env;
    bool notes = false;
    double tempo = 120;
    int repeat = 1;
    std::vector<Note> sequence;
};

constexpr EnumTable<Wave> kWaves = {{"sine", Wave::Sine},
                                    {"square", Wave::Square},
                                    {"triangle", Wave::Triangle},
                                    {"saw", Wave::Saw},
                                    {"noise", Wave::Noise}};

enum class VoiceType { Tone, Noise, Notes };
constexpr EnumTable<VoiceType> kVoiceTypes = {
    {"tone", VoiceType::Tone}, {"noise", VoiceType::Noise}, {"notes", VoiceType::Notes}};

// "A4" -> 440, "C#5", "Eb3"; 0 for a rest; -1 for a bad name.
double noteFrequency(const std::string& name) {
    if (name == "R" || name == "r" || name == "-") return 0;
    if (name.size() < 2) return -1;
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    char letter = name[0];
    if (letter < 'A' || letter > 'G') return -1;
    int semi = semis[letter - 'A'];
    size_t i = 1;
    if (name[i] == '#') {
        ++semi;
        ++i;
    } else if (name[i] == 'b') {
        --semi;
        ++i;
    }
    if (i >= name.size()) return -1;
    std::string oct = name.substr(i);
    bool neg = oct[0] == '-';
    std::string digits = neg ? oct.substr(1) : oct;
    if (digits.size() != 1 || digits[0] < '0' || digits[0] > '9') return -1;
    int octave = (digits[0] - '0') * (neg ? -1 : 1);
    int midi = (octave + 1) * 12 + semi;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// The sections of a recipe: envelope, the fields every voice shares, a tone's, a sequence's.
struct Reader : JsonReader {
    bool envelope(const Json& j, const std::string& f, Envelope& env) {
        return onlyKeys(j, f, {"attack", "decay", "sustain", "release"}) &&
               number(j, f, "attack", env.attack, Need::Optional, 0, kMaxSeconds) &&
               number(j, f, "decay", env.decay, Need::Optional, 0, kMaxSeconds) &&
               number(j, f, "sustain", env.sustain, Need::Optional, 0, 1) &&
               number(j, f, "release", env.release, Need::Optional, 0, kMaxSeconds);
    }

    bool common(const Json& j, const std::string& f, Voice& v) {
        if (!choice(j, f, "wave", v.wave, kWaves, Need::Optional)) return false;
        if (!number(j, f, "start", v.start, Need::Optional, 0, kMaxSeconds) ||
            !number(j, f, "volume", v.volume, Need::Optional, 0, 4) ||
            !number(j, f, "duty", v.duty, Need::Optional, 0.01, 0.99) ||
            !number(j, f, "lowpass", v.lowpass, Need::Optional, 0, 22050))
            return false;
        if (j.contains("seed")) {
            if (!j["seed"].is_number_unsigned()) return fail(at(f, "seed"), "expected a non-negative integer");
            v.seed = static_cast<std::uint32_t>(j["seed"].get<std::uint64_t>()) | 1u;
        }
        const Json* env = nullptr;
        return object(j, f, "envelope", env, Need::Optional) && (!env || envelope(*env, at(f, "envelope"), v.env));
    }

    bool tone(const Json& j, const std::string& f, VoiceType type, Voice& v) {
        if (!j.contains("duration")) return fail(at(f, "duration"), "missing (seconds)");
        if (!number(j, f, "duration", v.duration, Need::Required, 0, kMaxSeconds)) return false;
        if (type != VoiceType::Tone || v.wave == Wave::Noise) return true;
        if (!j.contains("freq")) return fail(at(f, "freq"), "missing (Hz)");
        return number(j, f, "freq", v.freq, Need::Required, 1, 20000) &&
               number(j, f, "freqEnd", v.freqEnd, Need::Optional, 1, 20000);
    }

    bool note(const Json& n, const std::string& g, Note& note) {
        if (!n.is_array() || n.size() < 2 || n.size() > 3 || !n[0].is_string())
            return fail(g, "expected [name, beats] or [name, beats, velocity]");
        note.freq = noteFrequency(n[0].get<std::string>());
        if (note.freq < 0) return fail(g, "unknown note " + n[0].dump() + " (e.g. \"C4\", \"F#3\", \"Bb5\", \"R\")");
        if (!n[1].is_number() || !isFiniteFloat(n[1]) || n[1].get<double>() <= 0 || n[1].get<double>() > 1000)
            return fail(g, "beats must be above 0 and at most 1000");
        note.beats = n[1].get<double>();
        if (n.size() == 3 && !numberValue(n[2], g + "[2]", note.velocity, 0, 1))
            return fail(g, "velocity must be between 0 and 1");
        return true;
    }

    bool sequence(const Json& j, const std::string& f, Voice& v) {
        if (!number(j, f, "tempo", v.tempo, Need::Optional, 1, 1000)) return false;
        if (j.contains("repeat") && !integer(j, f, "repeat", v.repeat, Need::Required, 1, 1000)) return false;
        const Json* ns = nullptr;
        if (!j.contains("notes") || !j["notes"].is_array() || j["notes"].empty())
            return fail(at(f, "notes"), "expected a list of [name, beats] notes");
        if (!list(j, f, "notes", ns, Need::Required, true)) return false;
        for (size_t k = 0; k < ns->size(); ++k) {
            Note n;
            if (!note((*ns)[k], at(at(f, "notes"), k), n)) return false;
            v.sequence.push_back(n);
        }
        double beats = 0;
        for (auto& n : v.sequence) beats += n.beats;
        v.duration = beats * 60.0 / v.tempo * v.repeat;
        if (v.duration > kMaxSeconds)
            return fail(at(f, "notes"), "the sequence lasts " + std::to_string(v.duration) + " s, more than the " +
                                            std::to_string(static_cast<int>(kMaxSeconds)) + " s a clip may have");
        return true;
    }

    bool voice(const Json& j, const std::string& f, size_t index, Voice& v) {
        if (!j.is_object()) return fail(f, "expected an object");
        VoiceType type = VoiceType::Tone;
        if (!j.contains("type") || !j["type"].is_string())
            return fail(at(f, "type"), "expected \"tone\", \"noise\" or \"notes\"");
        if (!choice(j, f, "type", type, kVoiceTypes, Need::Required)) return false;
        v.seed = static_cast<std::uint32_t>(index + 1) * 2654435761u;
        switch (type) {
            case VoiceType::Tone:
                if (!onlyKeys(j, f,
                              {"type", "wave", "freq", "freqEnd", "duration", "start", "volume", "duty", "lowpass",
                               "envelope"}))
                    return false;
                break;
            case VoiceType::Noise:
                v.wave = Wave::Noise;
                if (!onlyKeys(j, f, {"type", "duration", "start", "volume", "lowpass", "seed", "envelope"}))
                    return false;
                break;
            case VoiceType::Notes:
                v.notes = true;
                if (!onlyKeys(j, f,
                              {"type", "wave", "tempo", "repeat", "notes", "start", "volume", "duty", "lowpass", "seed",
                               "envelope"}))
                    return false;
                break;
        }
        if (!common(j, f, v)) return false;
        return v.notes ? sequence(j, f, v) : tone(j, f, type, v);
    }
};

double envelopeAt(const Envelope& e, double t, double dur) {
    double a = e.attack, d = e.decay, r = e.release;
    // A short voice squeezes its envelope rather than running past its end.
    if (a + d + r > dur && a + d + r > 0) {
        double k = dur / (a + d + r);
        a *= k;
        d *= k;
        r *= k;
    }
    if (t < 0 || t >= dur) return 0;
    if (t < a) return t / a;
    if (t < a + d) return 1 - (1 - e.sustain) * (t - a) / d;
    if (t < dur - r) return e.sustain;
    return r > 0 ? e.sustain * (dur - t) / r : 0;
}

struct Oscillator {
    Wave wave;
    double duty;
    std::uint32_t noise;
    double phase = 0;
    float next(double freq) {
        double out = 0;
        switch (wave) {
            case Wave::Sine:
                out = std::sin(2 * std::numbers::pi * phase);
                break;
            case Wave::Square:
                out = phase < duty ? 1 : -1;
                break;
            case Wave::Triangle:
                out = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
                break;
            case Wave::Saw:
                out = 2 * phase - 1;
                break;
            case Wave::Noise:
                noise ^= noise << 13;
                noise ^= noise >> 17;
                noise ^= noise << 5;
                out = static_cast<double>(noise) / 2147483648.0 - 1.0;
                break;
        }
        phase += freq / kRate;
        phase -= std::floor(phase);
        return static_cast<float>(out);
    }
};

// One sounding stretch of a voice: a tone, or one note.
struct Stretch {
    long long s0 = 0, n = 0;  // first sample, sample count
    double dur = 0, f0 = 0, f1 = 0, gain = 0;
    bool resetPhase = false;  // notes start their wave afresh
};

// A voice being played into the clip, piece by piece: the same samples, in the same order, as
// playing each stretch whole, so the clip does not depend on the size of the pieces.
struct VoicePlayer {
    const Voice* v = nullptr;
    Oscillator osc{Wave::Sine, 0.5, 1};
    std::vector<Stretch> stretches;
    double alpha = 1;
    size_t k = 0;     // current stretch
    long long i = 0;  // next sample within it
    bool begun = false;
    double lp = 0;

    // Adds this voice's samples before `end` into buf (of `size` samples).
    void playUntil(float* buf, long long size, long long end) {
        for (; k < stretches.size(); ++k, i = 0, begun = false) {
            const Stretch& s = stretches[k];
            if (!begun) {
                if (s.resetPhase) osc.phase = 0;
                lp = 0;
                begun = true;
            }
            const bool slide = s.f1 > 0 && s.f1 != s.f0;
            for (; i < s.n; ++i) {
                const long long at = s.s0 + i;
                if (at < 0 || at >= size) {
                    i = s.n;
                    break;
                }
                if (at >= end) return;
                double t = static_cast<double>(i) / kRate;
                double f = slide ? s.f0 * std::pow(s.f1 / s.f0, t / s.dur) : s.f0;
                double x = osc.next(f);
                lp += alpha * (x - lp);
                buf[at] += static_cast<float>(lp * envelopeAt(v->env, t, s.dur) * s.gain);
            }
        }
    }
};

class SynthMaker : public ClipMaker {
public:
    SynthMaker(const std::string& name, std::vector<Voice> voices, double length, double gain)
        : voices_(std::move(voices)),
          clip_(std::make_shared<AudioClip>(name, static_cast<int>(std::llround(length * kRate)))) {
        players_.resize(voices_.size());
        for (size_t n = 0; n < voices_.size(); ++n) {
            const Voice& v = voices_[n];
            VoicePlayer& p = players_[n];
            p.v = &v;
            p.osc = Oscillator{v.wave, v.duty, v.seed};
            p.alpha = v.lowpass > 0 ? 1 - std::exp(-2 * std::numbers::pi * v.lowpass / kRate) : 1;
            auto add = [&](double start, double dur, double f0, double f1, double g, bool reset) {
                p.stretches.push_back({std::llround(start * kRate), std::llround(dur * kRate), dur, f0, f1, g, reset});
            };
            if (!v.notes) {
                add(v.start, v.duration, v.freq, v.freqEnd, v.volume * gain, false);
                continue;
            }
            double beat = 60.0 / v.tempo, t = v.start;
            for (int rep = 0; rep < v.repeat; ++rep) {
                for (const Note& note : v.sequence) {
                    double d = note.beats * beat;
                    if (note.freq > 0) add(t, d, note.freq, 0, v.volume * gain * note.velocity, true);
                    t += d;
                }
            }
        }
    }

    std::shared_ptr<const AudioClip> clip() const override { return clip_; }

    bool makeSome(int frames) override {
        const long long size = clip_->frameCount();
        if (done_ >= size) return false;
        const long long end = std::min(size, done_ + std::max(1, frames));
        // Samples from done_ on are not yet visible to players: they are added up in place, on
        // the piece cleared first.
        float* buf = clip_->fill();
        std::fill(buf + done_, buf + end, 0.0f);
        for (VoicePlayer& p : players_) p.playUntil(buf, size, end);
        for (long long at = done_; at < end; ++at) buf[at] = std::clamp(buf[at], -1.0f, 1.0f);
        done_ = end;
        clip_->publish(static_cast<int>(done_));
        return done_ < size;
    }

private:
    std::vector<Voice> voices_;
    std::vector<VoicePlayer> players_;
    std::shared_ptr<AudioClip> clip_;
    long long done_ = 0;
};

}  // namespace

std::unique_ptr<ClipMaker> clipMaker(const Json& recipe, const std::string& name, const std::string& where,
                                     std::string& err) {
    Reader r{{where, err}};
    if (!r.onlyKeys(recipe, "", {"gain", "length", "voices"})) return nullptr;
    double gain = 1, length = -1;
    if (!r.number(recipe, "", "gain", gain, Need::Optional, 0, 4)) return nullptr;
    if (!r.number(recipe, "", "length", length, Need::Optional, 0, kMaxSeconds)) return nullptr;
    if (!recipe.contains("voices") || !recipe["voices"].is_array() || recipe["voices"].empty()) {
        r.fail("voices", "expected a list of at least one voice");
        return nullptr;
    }
    const Json& vs = recipe["voices"];
    if (vs.size() > kMaxVoices) {
        r.fail("voices", "more than " + std::to_string(kMaxVoices) + " voices");
        return nullptr;
    }
    std::vector<Voice> voices(vs.size());
    double end = 0;
    for (size_t i = 0; i < vs.size(); ++i) {
        if (!r.voice(vs[i], JsonReader::at("voices", i), i, voices[i])) return nullptr;
        end = std::max(end, voices[i].start + voices[i].duration);
    }
    if (length < 0) length = end;
    if (length > kMaxSeconds) {
        r.fail("voices", "the clip would last " + std::to_string(length) + " s, more than " +
                             std::to_string(static_cast<int>(kMaxSeconds)) + " s");
        return nullptr;
    }
    // Synthesis time grows with the voices' sounding time, not the clip's: many long voices
    // would keep the maker busy for minutes.
    double sounding = 0;
    for (const Voice& v : voices) sounding += std::max(0.0, std::min(v.start + v.duration, length) - v.start);
    if (sounding > kMaxSoundingSeconds) {
        r.fail("voices", "the voices sound for " + std::to_string(static_cast<int>(sounding)) +
                             " s in all, more than " + std::to_string(static_cast<int>(kMaxSoundingSeconds)) + " s");
        return nullptr;
    }
    return std::make_unique<SynthMaker>(name, std::move(voices), length, gain);
}

std::shared_ptr<const AudioClip> synthesizeClip(const Json& recipe, const std::string& name, const std::string& where,
                                                std::string& err) {
    auto maker = clipMaker(recipe, name, where, err);
    if (!maker) return nullptr;
    while (maker->makeSome(1 << 20)) {
    }
    return maker->clip();
}

}  // namespace eng
