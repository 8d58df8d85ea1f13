#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/content/resources.h"
#include "support/test_engine.h"

namespace {

using Kind = eng::AudioNotice::Kind;

std::shared_ptr<const eng::AudioClip> constant(const char* name, int frames, float value) {
    return std::make_shared<const eng::AudioClip>(name, std::vector<float>(static_cast<size_t>(frames), value));
}

std::vector<float> mixed(eng::Mixer& m, int frames) {
    std::vector<float> out(static_cast<size_t>(frames), -9.0f);
    m.mix(out.data(), frames);
    return out;
}

// ---- mixer ------------------------------------------------------------------------

TEST(Mixer, OneShotsOverlapAndSum) {
    eng::Mixer m;
    auto id = m.addSource();
    m.playOneShot(id, constant("a", 300, 0.25f));
    auto first = mixed(m, 100);
    EXPECT_FLOAT_EQ(first[0], 0.25f);
    m.playOneShot(id, constant("b", 100, 0.25f));
    m.playOneShot(id, constant("c", 150, 0.1f), 0.5f);  // volume scale 0.5
    auto both = mixed(m, 100);
    EXPECT_FLOAT_EQ(both[50], 0.25f + 0.25f + 0.05f);
    EXPECT_EQ(m.oneShotCount(id), 2);  // b ended exactly at the end of the block
    auto tail = mixed(m, 100);
    EXPECT_FLOAT_EQ(tail[10], 0.25f + 0.05f);  // a and the rest of c
    EXPECT_FLOAT_EQ(tail[60], 0.25f);
    auto after = mixed(m, 10);
    EXPECT_FLOAT_EQ(after[0], 0.0f);
    EXPECT_EQ(m.oneShotCount(id), 0);
}

TEST(Mixer, SourcesSumWithVolumeAndClamp) {
    eng::Mixer m;
    auto music = m.addSource(), sound = m.addSource();
    m.play(music, constant("bg", 1000, 0.5f));
    m.setVolume(music, 0.5f);
    m.playOneShot(sound, constant("hit", 1000, 0.2f));
    EXPECT_FLOAT_EQ(mixed(m, 10)[5], 0.25f + 0.2f);
    for (int i = 0; i < 5; ++i) m.playOneShot(sound, constant("hit", 1000, 0.2f));
    EXPECT_FLOAT_EQ(mixed(m, 10)[5], 1.0f);  // 0.25 + 6 * 0.2, clamped
}

TEST(Mixer, MuteSilencesButKeepsPlaying) {
    eng::Mixer m;
    auto id = m.addSource();
    m.play(id, constant("bg", 200, 0.5f));
    m.playOneShot(id, constant("fx", 200, 0.5f));
    m.setMute(id, true);
    EXPECT_FLOAT_EQ(mixed(m, 100)[0], 0.0f);
    EXPECT_TRUE(m.isPlaying(id));
    EXPECT_NEAR(m.playbackTime(id), 100.0f / eng::AudioClip::kSampleRate, 1e-7);
    m.setMute(id, false);
    EXPECT_FLOAT_EQ(mixed(m, 50)[0], 1.0f);
    mixed(m, 50);
    EXPECT_FALSE(m.isPlaying(id));
}

TEST(Mixer, LoopWrapsAndStopEndsEverything) {
    eng::Mixer m;
    auto id = m.addSource();
    m.setLoop(id, true);
    m.play(id, constant("bg", 30, 0.5f));
    m.playOneShot(id, constant("fx", 1000, 0.25f));
    auto out = mixed(m, 100);
    EXPECT_FLOAT_EQ(out[95], 0.75f);
    EXPECT_TRUE(m.isPlaying(id));
    m.stop(id);
    EXPECT_FALSE(m.isPlaying(id));
    EXPECT_EQ(m.oneShotCount(id), 0);
    EXPECT_FLOAT_EQ(mixed(m, 10)[0], 0.0f);
}

// The desktop back end mixes on its own thread while the game plays and stops sounds.
TEST(Mixer, MixFromAnotherThreadWhileTheGameChangesSources) {
    eng::Mixer m;
    auto clip = constant("fx", 64, 0.01f);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> buf(256);
        while (!done) m.mix(buf.data(), 256);
    });
    for (int i = 0; i < 2000; ++i) {
        auto id = m.addSource();
        m.play(id, clip);
        m.playOneShot(id, clip);
        if (i % 3 == 0) m.stop(id);
        if (i % 2 == 0) m.removeSource(id);
        m.collectFinished();
    }
    done = true;
    audio.join();
    std::vector<float> buf(64);
    m.mix(buf.data(), 64);
    for (float s : buf) EXPECT_LE(std::fabs(s), 1.0f);
}

// A clip still being made plays as far as it is made, then waits there, silent, and goes on
// from the same sample once more is made: late, never with a gap.
TEST(Mixer, AClipBeingMadePlaysItsReadyPartThenWaits) {
    eng::Mixer m;
    auto clip = std::make_shared<eng::AudioClip>("audio/late", 300);
    for (int i = 0; i < 300; ++i) clip->fill()[i] = 0.001f * static_cast<float>(i + 1);
    clip->publish(100);
    auto id = m.addSource();
    m.play(id, clip);
    auto first = mixed(m, 150);
    EXPECT_FLOAT_EQ(first[99], 0.100f);
    EXPECT_FLOAT_EQ(first[100], 0.0f);
    EXPECT_FLOAT_EQ(first[149], 0.0f);
    EXPECT_TRUE(m.isPlaying(id));
    EXPECT_NEAR(m.playbackTime(id), 100.0f / eng::AudioClip::kSampleRate, 1e-7);
    clip->publish(300);
    auto rest = mixed(m, 250);
    EXPECT_FLOAT_EQ(rest[0], 0.101f);  // the sample after the last one heard
    EXPECT_FLOAT_EQ(rest[199], 0.300f);
    EXPECT_FLOAT_EQ(rest[200], 0.0f);
    EXPECT_FALSE(m.isPlaying(id));
}

// ---- sources through the null back end ----------------------------------------------

struct SourceFixture : ::testing::Test {
    SourceFixture() : te(testing_support::testData("engine/audio/data")) {
        sys = te->module<eng::AudioSystem>();
        backend = sys->nullBackend();
        obj = te->createObject("Music");
        src = obj->addComponent<eng::AudioSource>();
        src->clip = "audio/tone";  // 0.25 s
        // Clips are made in the background; the timed checks start once they are made.
        sys->clip("audio/tone");
        sys->clip("audio/tune");
        EXPECT_TRUE(eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(20)));
    }
    testing_support::TestEngine te;
    eng::AudioSystem* sys = nullptr;
    eng::NullAudioBackend* backend = nullptr;
    eng::GameObject* obj = nullptr;
    eng::AudioSource* src = nullptr;
};

TEST_F(SourceFixture, PlayIsRecordedAndEndsWithTheClip) {
    ASSERT_NE(backend, nullptr);
    src->play();
    auto plays = backend->ofKind(Kind::Play);
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].clip, "audio/tone");
    EXPECT_EQ(plays[0].source, "Music");
    EXPECT_EQ(plays[0].sourcePtr, src);
    EXPECT_FALSE(plays[0].muted);
    EXPECT_TRUE(src->isPlaying());
    te->runFrames(6);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_GT(backend->peak, 0.3f);
    te->runFrames(12);  // 0.3 s in all
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(SourceFixture, LoopKeepsPlayingAndStopEndsIt) {
    src->loop = true;
    src->play();
    te->runSeconds(1.0f);
    EXPECT_TRUE(src->isPlaying());
    src->stop();
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(backend->ofKind(Kind::Stop).size(), 1u);
    backend->peak = 0;
    te->runFrames(3);
    EXPECT_EQ(backend->peak, 0.0f);
}

TEST_F(SourceFixture, MutedSourcePlaysSilentlyAndUnmutesWhereItIs) {
    src->loop = true;
    src->setMute(true);
    src->play();
    ASSERT_EQ(backend->ofKind(Kind::Mute).size(), 1u);
    ASSERT_EQ(backend->ofKind(Kind::Play).size(), 1u);
    EXPECT_TRUE(backend->ofKind(Kind::Play)[0].muted);
    te->runFrames(10);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(backend->audibleFrames, 0);
    float t = src->time();
    EXPECT_GT(t, 0.0f);
    src->mute = false;  // written as a field, as game code may: applied at the frame's end
    te->runFrames(2);
    EXPECT_EQ(backend->ofKind(Kind::Unmute).size(), 1u);
    EXPECT_GT(backend->audibleFrames, 0);
    EXPECT_GT(src->time(), t);
}

TEST_F(SourceFixture, PlayAgainRestartsFromTheStart) {
    src->play();
    te->runFrames(9);
    EXPECT_GT(src->time(), 0.1f);
    src->play();
    EXPECT_EQ(src->time(), 0.0f);
    EXPECT_EQ(backend->ofKind(Kind::Play).size(), 2u);
}

TEST_F(SourceFixture, SwitchingClipsPlaysTheNewOne) {
    src->play();
    src->setClip("audio/tune");
    src->play();
    auto plays = backend->ofKind(Kind::Play);
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_EQ(plays[1].clip, "audio/tune");
    ASSERT_NE(src->currentClip(), nullptr);
    EXPECT_NEAR(src->currentClip()->length(), 2.5f, 1e-4);
}

TEST_F(SourceFixture, OneShotsOverlapOnTheSource) {
    auto* fx = te->createObject("Sound")->addComponent<eng::AudioSource>();
    fx->playOneShot("audio/tone");
    te->runFrames(3);
    fx->playOneShot("audio/tone");
    fx->playOneShot(sys->clip("audio/tune"));
    EXPECT_EQ(fx->oneShotsPlaying(), 3);
    EXPECT_FALSE(fx->isPlaying());  // one-shots are not the current clip
    auto shots = backend->ofKind(Kind::OneShot);
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].source, "Sound");
    EXPECT_EQ(shots[2].clip, "audio/tune");
    te->runSeconds(0.5f);
    EXPECT_EQ(fx->oneShotsPlaying(), 1);  // only the long tune is left
}

TEST_F(SourceFixture, MutingSilencesOneShotsAlreadyPlaying) {
    auto* fx = te->createObject("Sound")->addComponent<eng::AudioSource>();
    fx->playOneShot("audio/tune");
    te->runFrames(2);
    ASSERT_GT(backend->audibleFrames, 0);
    fx->setMute(true);
    backend->audibleFrames = 0;
    te->runFrames(5);
    EXPECT_EQ(backend->audibleFrames, 0);
    EXPECT_EQ(fx->oneShotsPlaying(), 1);
}

TEST_F(SourceFixture, InactiveSourcePlaysNothingAndDeactivationStops) {
    src->loop = true;
    src->play();
    obj->setActive(false);
    EXPECT_FALSE(src->isPlaying());
    src->play();
    src->playOneShot("audio/tone");
    EXPECT_EQ(backend->ofKind(Kind::Play).size(), 1u);
    EXPECT_TRUE(backend->ofKind(Kind::OneShot).empty());
}

TEST_F(SourceFixture, DestroyedSourceLeavesTheMixer) {
    src->loop = true;
    src->play();
    te->runFrames(2);
    ASSERT_GT(backend->audibleFrames, 0);
    ASSERT_GT(backend->peak, 0.0f);
    te->destroy(obj);
    te->runFrames(2);
    backend->peak = 0;
    te->runFrames(2);
    EXPECT_EQ(backend->peak, 0.0f);
}

TEST(AudioSourceContent, FieldsComeFromContent) {
    testing_support::TempDir content;
    content.write("audio/beep.json", R"({"voices":[{"type":"tone","freq":880,"duration":0.1}]})");
    content.write("Prefab/Speaker.json", R"({"name":"Speaker","components":[
        {"type":"AudioSource","clip":"audio/beep","loop":true,"mute":true,"volume":0.5,"playOnAwake":true}]})");
    testing_support::TestEngine te(content.path());
    auto* o = te->resources().instantiate("Prefab/Speaker");
    ASSERT_NE(o, nullptr);
    auto* s = o->getComponent<eng::AudioSource>();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->isPlaying());
    te->runSeconds(0.5f);
    EXPECT_TRUE(s->isPlaying());  // looping
    auto* b = te->module<eng::AudioSystem>()->nullBackend();
    ASSERT_FALSE(b->ofKind(Kind::Play).empty());
    EXPECT_TRUE(b->ofKind(Kind::Play)[0].muted);
    EXPECT_EQ(b->audibleFrames, 0);
}

}  // namespace

namespace {

// Asking for a clip never makes it on the game's thread: while the background maker is held,
// the clip comes back at once with nothing made, the source plays it late (silent, at its first
// sample), and it is heard from its start once it is made.
TEST(BackgroundClips, AClipNotMadeYetStartsLateAndNeverStallsTheFrame) {
    testing_support::TempDir content;
    // Sixty seconds of sound: far more than a frame could make.
    content.write("audio/long.json", R"({"voices":[{"type":"notes","wave":"sine","tempo":60,"repeat":30,
        "notes":[["A4",1],["E5",1]]}]})");
    testing_support::TestEngine te(content.path());
    auto* sys = te->module<eng::AudioSystem>();
    auto* backend = sys->nullBackend();
    ASSERT_NE(backend, nullptr);
    auto* src = te->createObject("Music")->addComponent<eng::AudioSource>();
    src->clip = "audio/long";
    eng::ClipLibrary::shared().hold(true);
    src->play();
    auto clip = src->currentClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->frameCount(), 60 * eng::AudioClip::kSampleRate);
    EXPECT_EQ(clip->ready(), 0);
    te->runFrames(10);
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(src->time(), 0.0f);
    EXPECT_EQ(backend->audibleFrames, 0);
    eng::ClipLibrary::shared().hold(false);
    ASSERT_TRUE(eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(60)));
    EXPECT_TRUE(clip->complete());
    te->runFrames(10);
    EXPECT_GT(backend->audibleFrames, 0);
    EXPECT_NEAR(src->time(), 10.0f / 60.0f, 0.02f);
}

// Where no thread can be started the frame loop makes the clips: each call makes at least one
// piece and stops once its time is up, so a long clip is made over many frames, never in one.
TEST(BackgroundClips, MadeOnTheCallersThreadALittleAtATime) {
    testing_support::TempDir content;
    content.write("audio/long.json", R"({"voices":[{"type":"notes","wave":"sine","tempo":60,"repeat":30,
        "notes":[["A4",1],["E5",1]]}]})");
    testing_support::TestEngine te(content.path());
    auto* backend = te->module<eng::AudioSystem>()->nullBackend();
    ASSERT_NE(backend, nullptr);
    auto* src = te->createObject("Music")->addComponent<eng::AudioSource>();
    src->clip = "audio/long";
    eng::ClipLibrary& library = eng::ClipLibrary::shared();
    library.hold(true);  // the background thread stays out of it
    src->play();
    auto clip = src->currentClip();
    ASSERT_NE(clip, nullptr);
    ASSERT_EQ(clip->ready(), 0);
    library.makeFor(std::chrono::microseconds(0));
    const long long first = clip->ready();
    EXPECT_GT(first, 0);
    EXPECT_LT(first, clip->frameCount() / 10);
    int calls = 1;
    while (!clip->complete() && calls < 100000) {
        library.makeFor(std::chrono::milliseconds(2));
        ++calls;
    }
    EXPECT_TRUE(clip->complete());
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(library.idle());
    te->runFrames(10);
    EXPECT_GT(backend->audibleFrames, 0);
    library.hold(false);
}

// A recipe made in the background is the same clip for every engine that asks for the file, and
// a file written anew is a new clip.
TEST(BackgroundClips, EnginesShareAFilesClipUntilTheFileChanges) {
    testing_support::TempDir content;
    content.write("audio/beep.json", R"({"voices":[{"type":"tone","freq":880,"duration":0.1}]})");
    testing_support::TestEngine a(content.path());
    testing_support::TestEngine b(content.path());
    auto first = a->module<eng::AudioSystem>()->clip("audio/beep");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b->module<eng::AudioSystem>()->clip("audio/beep"), first);
    content.write("audio/beep.json", R"({"voices":[{"type":"tone","freq":440,"duration":0.25}]})");
    testing_support::TestEngine c(content.path());
    auto second = c->module<eng::AudioSystem>()->clip("audio/beep");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->frameCount(), eng::AudioClip::kSampleRate / 4);
}

// An engine that preloaded its sounds plays each for the first time without looking at its file
// again (a level's first frame played its music after two looks at the disk); one started after
// the file changed preloads, and plays, the new sound.
TEST(BackgroundClips, APreloadedClipsFirstPlayLeavesTheFileAlone) {
    testing_support::TempDir content;
    content.write("audio/beep.json", R"({"voices":[{"type":"tone","freq":880,"duration":0.1}]})");
    testing_support::TestEngine a(content.path());
    auto* sys = a->module<eng::AudioSystem>();
    sys->preloadAll();
    ASSERT_TRUE(eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(20)));
    std::filesystem::rename(content.path() / "audio/beep.json", content.path() / "audio/beep.moved");
    auto first = sys->clip("audio/beep");
    ASSERT_NE(first, nullptr) << "found by what the preload noted";
    EXPECT_EQ(first->frameCount(), eng::AudioClip::kSampleRate / 10);

    content.write("audio/beep.json", R"({"voices":[{"type":"tone","freq":440,"duration":0.25}]})");
    testing_support::TestEngine b(content.path());
    b->module<eng::AudioSystem>()->preloadAll();
    auto second = b->module<eng::AudioSystem>()->clip("audio/beep");
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->frameCount(), eng::AudioClip::kSampleRate / 4);
}

}  // namespace

namespace {
// A headless session plays sounds for hours: the null back end keeps only its latest notices.
TEST(NullBackend, KeepsTheLatestNoticesOnly) {
    eng::NullAudioBackend nb;
    const size_t sent = eng::NullAudioBackend::kKeptNotices * 3 + 5;
    for (size_t i = 0; i < sent; ++i) {
        eng::AudioNotice n;
        n.clip = "c" + std::to_string(i);
        nb.notice(n);
    }
    EXPECT_LE(nb.notices.size(), eng::NullAudioBackend::kKeptNotices);
    EXPECT_GE(nb.notices.size(), eng::NullAudioBackend::kKeptNotices / 2);
    ASSERT_FALSE(nb.notices.empty());
    EXPECT_EQ(nb.notices.back().clip, "c" + std::to_string(sent - 1));
    // What is kept is the unbroken tail of what was sent.
    const size_t first = sent - nb.notices.size();
    for (size_t i = 0; i < nb.notices.size(); ++i) EXPECT_EQ(nb.notices[i].clip, "c" + std::to_string(first + i));
}
}  // namespace
