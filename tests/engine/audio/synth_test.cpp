/*
 * Checks the recipe synthesizer by measuring the sound it makes instead of comparing stored
 * samples: length, peak level, and pitch counted from zero crossings. make() turns recipe text
 * into a clip, and peak() and upwardCrossings() examine a window of it given in seconds. Two
 * parameterized suites pair good recipes with frame counts and bad ones with text the log must
 * hold. Later tests go through AudioSystem for lookup by path, caching and the shipped recipes.
 * The last one drives a clip maker piece by piece and compares the result with the clip made
 * whole.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "support/test_engine.h"

namespace {

// The frame counts in the length cases are written for 44100 frames per second (0.25 s gives
// 11025), so they have to change along with kSampleRate.
constexpr int kRate = eng::AudioClip::kSampleRate;

std::shared_ptr<const eng::AudioClip> make(const char* json) {
    std::string err;
    auto c = eng::synthesizeClip(eng::Json::parse(json), "audio/t", "t.json", err);
    // ASSERT needs a function that returns void, so this can only record the failure and go on.
    // Callers check for null themselves before they use the clip.
    EXPECT_NE(c, nullptr) << err;
    return c;
}

// Largest absolute sample from `from` (included) up to `to` (excluded). The end is cut to the
// clip's size, and a window without samples gives 0, the same as silence.
float peak(const eng::AudioClip& c, double from, double to) {
    float p = 0;
    auto a = static_cast<size_t>(from * kRate), b = std::min(c.samples().size(), static_cast<size_t>(to * kRate));
    for (size_t i = a; i < b; ++i) p = std::max(p, std::fabs(c.samples()[i]));
    return p;
}

// Counts steps from below zero to zero or above, about one per period of a simple wave. The loop
// starts one sample into the window so that i - 1 is a valid index even when `from` is 0. A wave
// that starts at zero has no negative sample before it, so its first cycle is not counted at the
// start; the pitch tests leave a margin for such edges.
int upwardCrossings(const eng::AudioClip& c, double from, double to) {
    int n = 0;
    auto a = static_cast<size_t>(from * kRate) + 1, b = std::min(c.samples().size(), static_cast<size_t>(to * kRate));
    for (size_t i = a; i < b; ++i) n += c.samples()[i - 1] < 0 && c.samples()[i] >= 0;
    return n;
}

struct LengthCase {
    const char* name;
    const char* recipe;
    // Seconds of sound times the sample rate. NotesAfterStart, for example, starts at 0.5 s and
    // plays half a beat at 60 per minute, which ends at 1 s and gives 44100.
    int frames;
};

class RecipeLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(RecipeLength, HasTheExpectedLengthAndIsAudible) {
    auto c = make(GetParam().recipe);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->frameCount(), GetParam().frames);
    EXPECT_NEAR(c->length(), static_cast<float>(GetParam().frames) / kRate, 1e-6);
    EXPECT_GT(peak(*c, 0, c->length()), 0.05f);
    // ASSERT leaves the test at the first bad sample instead of reporting thousands. A NaN
    // compares false, so it is caught as well.
    for (float s : c->samples()) ASSERT_TRUE(s >= -1.0f && s <= 1.0f);
}

// The last two cases show that `length` wins over the end of the voices in both directions: 0.1 s
// of tone is padded to 44100 frames, and 0.5 s of tone is cut to 0.05 * 44100 = 2205.
INSTANTIATE_TEST_SUITE_P(
    Recipes, RecipeLength,
    ::testing::Values(
        LengthCase{"Sine", R"({"voices":[{"type":"tone","wave":"sine","freq":440,"duration":0.25}]})", 11025},
        LengthCase{
            "SquareSlide",
            R"({"voices":[{"type":"tone","wave":"square","freq":200,"freqEnd":800,"duration":0.5,"duty":0.25}]})",
            22050},
        LengthCase{"Saw", R"({"voices":[{"type":"tone","wave":"saw","freq":110,"duration":0.1}]})", 4410},
        LengthCase{"Noise", R"({"voices":[{"type":"noise","duration":0.1,"lowpass":3000}]})", 4410},
        // The clip ends with its latest voice.
        LengthCase{"VoicesMix", R"({"voices":[{"type":"tone","freq":300,"duration":0.1},
                                              {"type":"tone","wave":"triangle","freq":500,"start":0.3,"duration":0.2}]})",
                   22050},
        // 2.5 beats at 120 per minute, twice: 2.5 s.
        LengthCase{"Notes", R"({"voices":[{"type":"notes","wave":"square","tempo":120,"repeat":2,
                                           "notes":[["C4",1],["R",1],["E4",0.5]]}]})",
                   110250},
        LengthCase{"NotesAfterStart", R"({"voices":[{"type":"notes","tempo":60,"start":0.5,
                                                     "notes":[["A4",0.25],["Bb3",0.25,0.5]]}]})",
                   44100},
        LengthCase{"PaddedToLength", R"({"length":1,"voices":[{"type":"tone","freq":440,"duration":0.1}]})", 44100},
        LengthCase{"CutToLength", R"({"length":0.05,"voices":[{"type":"tone","freq":440,"duration":0.5}]})", 2205}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Synthesis, ToneHasItsPitch) {
    auto c = make(R"({"voices":[{"type":"tone","wave":"sine","freq":440,"duration":1}]})");
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(upwardCrossings(*c, 0, 1), 440, 2);
    // At 60 beats per minute a beat lasts one second, so A4 fills the first second and A5, an
    // octave up and so twice the frequency, fills the next.
    auto note = make(R"({"voices":[{"type":"notes","wave":"sine","tempo":60,"notes":[["A4",1],["A5",1]]}]})");
    ASSERT_NE(note, nullptr);
    EXPECT_NEAR(upwardCrossings(*note, 0, 1), 440, 2);
    EXPECT_NEAR(upwardCrossings(*note, 1, 2), 880, 2);
}

TEST(Synthesis, SlideRisesOverTheVoice) {
    auto c = make(R"({"voices":[{"type":"tone","wave":"sine","freq":200,"freqEnd":800,"duration":1}]})");
    ASSERT_NE(c, nullptr);
    // The margins accept more than one shape of slide. A linear one passes 23 cycles in the first
    // tenth of a second and 77 in the last; one that rises by equal ratios passes about 21 and 75.
    // A voice stuck at 200 Hz would fail the second count with 20.
    int early = upwardCrossings(*c, 0, 0.1), late = upwardCrossings(*c, 0.9, 1.0);
    EXPECT_NEAR(early, 21, 3);  // about 200 Hz at the start
    EXPECT_NEAR(late, 76, 4);   // about 800 Hz at the end
}

TEST(Synthesis, RestsAreSilentAndNotesSound) {
    auto c = make(R"({"voices":[{"type":"notes","wave":"triangle","tempo":120,"notes":[["C4",1],["R",1],["E4",1]]}]})");
    ASSERT_NE(c, nullptr);
    // A beat lasts 0.5 s here. The windows over the notes keep 0.05 s away from both ends, where a
    // note may still be fading in or out.
    EXPECT_GT(peak(*c, 0.05, 0.45), 0.5f);
    // Compared exactly: the rest must hold plain zeros from its first frame, so no tail of C4 may
    // run into it.
    EXPECT_EQ(peak(*c, 0.5, 1.0), 0.0f);
    EXPECT_GT(peak(*c, 1.05, 1.45), 0.5f);
}

TEST(Synthesis, EnvelopeShapesTheVoice) {
    // A square wave sits at full level throughout its cycle, so the peak of a window follows the
    // envelope itself. The stages fall at 0 to 0.2 s for attack, to 0.4 for decay, to 0.8 for
    // sustain and to 1.0 for release, which lies inside the duration and does not lengthen the
    // clip.
    auto c = make(R"({"voices":[{"type":"tone","wave":"square","freq":100,"duration":1,
                                  "envelope":{"attack":0.2,"decay":0.2,"sustain":0.5,"release":0.2}}]})");
    ASSERT_NE(c, nullptr);
    // With a straight rise the level at 0.05 s is 0.05 / 0.2 = 0.25, just under the limit.
    EXPECT_LT(peak(*c, 0, 0.05), 0.3f);             // still rising
    EXPECT_NEAR(peak(*c, 0.15, 0.25), 1.0f, 0.05);  // top of the attack
    EXPECT_NEAR(peak(*c, 0.45, 0.75), 0.5f, 0.01);  // sustain level
    // Release starts from the sustain level, so a straight fall leaves 0.5 * 0.05 / 0.2 = 0.125 at
    // 0.95 s.
    EXPECT_LT(peak(*c, 0.95, 1.0), 0.15f);          // released by the end
}

TEST(Synthesis, VoicesAddUp) {
    auto one = make(R"({"voices":[{"type":"tone","wave":"square","freq":100,"duration":0.2,"volume":0.3}]})");
    // The volumes are low enough for the sum, 0.6, to stay below full scale. Louder voices would
    // be clipped and the doubling could not be seen.
    auto two = make(R"({"voices":[{"type":"tone","wave":"square","freq":100,"duration":0.2,"volume":0.3},
                                  {"type":"tone","wave":"square","freq":100,"duration":0.2,"volume":0.3}]})");
    ASSERT_NE(one, nullptr);
    ASSERT_NE(two, nullptr);
    EXPECT_NEAR(peak(*two, 0.05, 0.15), 2 * peak(*one, 0.05, 0.15), 1e-4);
}

// ---- bad recipes ----------------------------------------------------------------

struct BadRecipe {
    const char* name;
    const char* json;
    // Text that must appear in the log: usually the path of the faulty field, with indexes counted
    // from 0, so voices[0].notes[1] is the second note of the first voice.
    const char* field;
};

class BadRecipes : public ::testing::TestWithParam<BadRecipe> {};

TEST_P(BadRecipes, NameTheFileAndFieldAndPlayNothing) {
    testing_support::TempDir content;
    content.write("audio/bad.json", GetParam().json);
    testing_support::TestEngine te(content.path());
    auto* sys = te->module<eng::AudioSystem>();
    ASSERT_NE(sys, nullptr);
    // Capture has to begin before clip() is called, since the reasons are logged during that call
    // and only null comes back.
    eng::LogCapture log;
    EXPECT_EQ(sys->clip("audio/bad"), nullptr);
    EXPECT_TRUE(log.contains("bad.json")) << "log lacks the file";
    EXPECT_TRUE(log.contains(GetParam().field)) << "log lacks " << GetParam().field;

    auto* src = te->createObject("Sound")->addComponent<eng::AudioSource>();
    src->clip = "audio/bad";
    // Both ways of playing are tried on the broken clip, and frames are run before the check so
    // that a sound started late would still show up. The null backend keeps notices of what it was
    // asked to play, so empty lists mean that nothing reached it.
    src->play();
    src->playOneShot("audio/bad");
    te->runFrames(2);
    EXPECT_FALSE(src->isPlaying());
    ASSERT_NE(sys->nullBackend(), nullptr);
    EXPECT_TRUE(sys->nullBackend()->ofKind(eng::AudioNotice::Kind::Play).empty());
    EXPECT_TRUE(sys->nullBackend()->ofKind(eng::AudioNotice::Kind::OneShot).empty());
}

// The limits are checked on computed lengths: 1000 beats at 1 per minute would be 60000 s, over 16
// hours. 1e39 is a valid double but lies beyond the largest float, about 3.4e38, so it would turn
// infinite if it were narrowed unchecked.
INSTANTIATE_TEST_SUITE_P(
    Files, BadRecipes,
    ::testing::Values(
        BadRecipe{"NotJson", R"({"voices": [)", "bad.json"}, BadRecipe{"NoVoices", R"({"gain": 1})", "voices"},
        BadRecipe{"UnknownWave", R"({"voices":[{"type":"tone","wave":"sqare","freq":440,"duration":1}]})",
                  "voices[0].wave"},
        BadRecipe{"MissingFreq", R"({"voices":[{"type":"tone","duration":1}]})", "voices[0].freq"},
        BadRecipe{"NegativeDuration", R"({"voices":[{"type":"tone","freq":440,"duration":-1}]})", "voices[0].duration"},
        BadRecipe{"UnknownKey", R"({"voices":[{"type":"tone","freq":440,"duration":1,"volme":1}]})", "voices[0].volme"},
        BadRecipe{"UnknownNote", R"({"voices":[{"type":"notes","notes":[["C4",1],["H4",1]]}]})", "voices[0].notes[1]"},
        BadRecipe{"BadSustain", R"({"voices":[{"type":"noise","duration":1,"envelope":{"sustain":2}}]})",
                  "voices[0].envelope.sustain"},
        // Bad content must not allocate hours of sound.
        BadRecipe{"FarTooLong", R"({"voices":[{"type":"notes","tempo":1,"notes":[["C4",1000]]}]})", "voices[0].notes"},
        // Nor minutes of synthesis: four voices of three minutes each sound for twelve.
        BadRecipe{"VoicesSoundingTooLong", R"({"voices":[{"type":"tone","freq":440,"duration":180},
            {"type":"tone","freq":440,"duration":180},{"type":"tone","freq":440,"duration":180},
            {"type":"tone","freq":440,"duration":180}]})",
                  "voices: the voices sound for 720 s in all"},
        BadRecipe{"FrequencyBeyondAFloat", R"({"voices":[{"type":"tone","freq":1e39,"duration":1}]})",
                  "voices[0].freq: expected a finite number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Recipes, MissingFileIsAnErrorNotACrash) {
    testing_support::TempDir content;
    testing_support::TestEngine te(content.path());
    eng::LogCapture log;
    EXPECT_EQ(te->module<eng::AudioSystem>()->clip("audio/nowhere"), nullptr);
    EXPECT_TRUE(log.contains("audio/nowhere"));
}

TEST(Recipes, ClipsAreCachedByPath) {
    testing_support::TestEngine te(testing_support::testData("engine/audio/data"));
    auto* sys = te->module<eng::AudioSystem>();
    auto a = sys->clip("audio/tone");
    ASSERT_NE(a, nullptr);
    // This compares pointers: the second call must return the same clip object, not an equal copy.
    EXPECT_EQ(a, sys->clip("audio/tone"));
    EXPECT_EQ(a->name(), "audio/tone");
}

// Every recipe the game ships must synthesize.
TEST(GameRecipes, AllSynthesize) {
    namespace fs = std::filesystem;
    fs::path dir = testing_support::gameContent() / "audio";
    if (!fs::exists(dir)) GTEST_SKIP() << "no recipes in the game content yet";
    testing_support::TestEngine te;
    auto* sys = te->module<eng::AudioSystem>();
    for (auto& e : fs::recursive_directory_iterator(dir)) {
        if (e.path().extension() != ".json") continue;
        // clip() takes a path inside the content folder, without extension and with forward
        // slashes on any platform: audio/ui/click.json is asked for as audio/ui/click.
        std::string rel = fs::relative(e.path(), testing_support::gameContent()).replace_extension().generic_string();
        // A new capture for each recipe, so that the last line printed on failure belongs to this
        // recipe and not to an earlier one.
        eng::LogCapture log;
        auto c = sys->clip(rel);
        EXPECT_NE(c, nullptr) << rel << ": " << (log.lines().empty() ? "" : log.lines().back());
        if (c) {
            EXPECT_GT(c->frameCount(), 0) << rel;
        }
    }
}

}  // namespace

namespace {

// A clip made in the background comes in pieces; whatever their size, it is the clip made whole,
// sample for sample, and each piece is final when it is published.
TEST(ClipPieces, AnyPieceSizeMakesTheSameClip) {
    // Notes with a shared noise wave, an overlapping slide with a low-pass, and clipping.
    const char* recipe = R"({"gain": 2.5, "voices": [
        {"type": "notes", "wave": "noise", "tempo": 300, "repeat": 3, "volume": 0.6,
         "notes": [["C4", 0.37], ["R", 0.11], ["E4", 0.29, 0.5], ["G4", 0.53]]},
        {"type": "tone", "wave": "saw", "freq": 90, "freqEnd": 700, "start": 0.05, "duration": 0.4,
         "lowpass": 1500, "volume": 0.7},
        {"type": "notes", "wave": "square", "tempo": 200, "duty": 0.3,
         "notes": [["A3", 0.5], ["A4", 0.25], ["A5", 0.25]]}]})";
    auto whole = make(recipe);
    ASSERT_NE(whole, nullptr);
    // The clip is about 0.78 s long, from 1.3 beats of 0.2 s played three times, or some 34,400
    // frames. The sizes therefore cover single frames, an odd size that cuts across notes and
    // voices, a middling block, and one larger than the clip.
    for (int piece : {1, 97, 4096, 1 << 20}) {
        SCOPED_TRACE(piece);
        std::string err;
        auto maker = eng::clipMaker(eng::Json::parse(recipe), "audio/t", "t.json", err);
        ASSERT_NE(maker, nullptr) << err;
        auto clip = maker->clip();
        EXPECT_EQ(clip->frameCount(), whole->frameCount());
        EXPECT_EQ(clip->ready(), 0);
        // A clip's storage starts uncleared: what was there before must not show through.
        float* storage = const_cast<eng::AudioClip&>(*clip).fill();
        // 7 lies outside the range of a sample, so a frame that is added to instead of set, or
        // skipped, cannot pass for a right one. This must come before the first makeSome().
        std::fill(storage, storage + clip->frameCount(), 7.0f);
        std::vector<float> seen;
        while (true) {
            const bool more = maker->makeSome(piece);
            // What is published never changes afterwards: keep a copy of each piece as it appears.
            seen.insert(seen.end(), clip->samples().begin() + static_cast<long>(seen.size()),
                        clip->samples().begin() + clip->ready());
            // Checked after the copy, because the call that returns false may itself have
            // published the last piece.
            if (!more) break;
            ASSERT_LT(clip->ready(), clip->frameCount());
        }
        EXPECT_TRUE(clip->complete());
        ASSERT_EQ(seen.size(), whole->samples().size());
        // `seen` holds frames as they were when published, and the next check looks at the clip at
        // the end. A frame rewritten after publication would pass there but fail here.
        EXPECT_TRUE(std::ranges::equal(seen, whole->samples())) << "a piece differs from the clip made whole";
        EXPECT_TRUE(std::ranges::equal(clip->samples(), whole->samples()));
    }
}

}  // namespace
