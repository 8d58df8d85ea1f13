/*
 * Checks what MusicManager plays, in scenes loaded from the data under frontend/data. MusicScene
 * writes the static DataParam switches, waits for the clips and only then loads the scene; the
 * tests call the manager directly after that. Results are read from its two sources, music and
 * sound, and from the notices and frame counts of the null audio backend. The screenshot test at
 * the end borrows the same setup.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>

#include "data/DataParam.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/core/capture.h"
#include "engine/core/reflect_fwd.h"
#include "frontend/MusicManager.h"
#include "frontend/screenshot.h"
#include "menu_helpers.h"

using namespace menu_test;
using testing_support::testData;
using testing_support::TestEngine;

namespace {
// Owns the engine, so mm is good only while this object lives. The switches are static and keep
// their values afterwards, so both are written each time; 0 is on and 1 is off.
struct MusicScene {
    TestEngine t{testData("frontend/data")};
    MusicManager* mm = nullptr;
    explicit MusicScene(const std::string& scene, int music = 0, int sound = 0) {
        DataParam::music = music;
        DataParam::sound = sound;
        // Clips are made in the background; the checks of what is heard start once they are made.
        t->module<eng::AudioSystem>()->preloadAll();
        // ASSERT macros cannot be used in a constructor, so a failure here is recorded and the
        // construction goes on.
        EXPECT_TRUE(eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(20)));
        EXPECT_TRUE(t->loadSceneNow(scene));
        t->runFrames(2);
        mm = MusicManager::Instance;
    }
};
}  // namespace

TEST(MusicTracks, EachSceneDrawsFromItsOwnTracks) {
    struct Case {
        const char* scene;
        std::vector<std::string> tracks;
    };
    const Case cases[] = {{"MainMenu", {"audio/bgMain1", "audio/bgMain2", "audio/bgMain3"}},
                          {"PlayGame", {"audio/bgIngame1", "audio/bgIngame2"}}};
    for (const Case& c : cases) {
        MusicScene s(c.scene);
        ASSERT_NE(s.mm, nullptr);
        std::map<std::string, int> drawn;
        for (int i = 0; i < 600; ++i) {
            s.mm->SetMusicBg();
            drawn[s.mm->music->clip]++;
            EXPECT_TRUE(s.mm->music->isPlaying());
        }
        // The map has one entry for each clip drawn, so a track from another scene's list would
        // show up in its size.
        EXPECT_EQ(drawn.size(), c.tracks.size()) << c.scene;
        for (auto& track : c.tracks) {
            // A fair draw keeps each share well within these bounds.
            double share = drawn[track] / 600.0;
            // With three tracks a share of 0.333 give or take 0.08 allows 152 to 248 of the 600
            // draws; with two it allows 252 to 348.
            EXPECT_NEAR(share, 1.0 / static_cast<double>(c.tracks.size()), 0.08) << c.scene << " " << track;
        }
    }
}

TEST(MusicTracks, AnotherSceneKeepsTheCurrentTrackAndRestartsIt) {
    MusicScene s("Elsewhere");
    s.mm->music->setClip("audio/bgMain2");
    s.mm->SetMusicBg();
    EXPECT_EQ(s.mm->music->clip, "audio/bgMain2");
    EXPECT_TRUE(s.mm->music->isPlaying());
}

TEST(MusicTracks, WithMusicOffALevelTrackWaitsForTheSwitch) {
    MusicScene s("PlayGame", 1);
    // The track is drawn even with music off and just not played, so the switch later has a clip
    // to start.
    s.mm->SetMusicBg();
    std::string track = s.mm->music->clip;
    EXPECT_TRUE(track == "audio/bgIngame1" || track == "audio/bgIngame2") << track;
    EXPECT_FALSE(s.mm->music->isPlaying());
    EXPECT_TRUE(s.mm->music->mute);

    // ControlMusic takes no argument and applies what DataParam holds, so the setting is written
    // first.
    DataParam::music = 0;
    s.mm->ControlMusic();
    EXPECT_TRUE(s.mm->music->isPlaying());
    EXPECT_FALSE(s.mm->music->mute);
    EXPECT_EQ(s.mm->music->clip, track);
    EXPECT_LT(s.mm->music->time(), 0.05f);
}

TEST(MusicEffects, EveryEffectPlaysItsClipOnceOnTheEffectsSource) {
    MusicScene s("PlayGame");
    // The operations are called by name, so renaming one means changing its key here as well.
    const std::map<std::string, std::string> effects{
        {"ClickBtn", "audio/clickbutton"},    {"ClickPlayGame", "audio/clickPlaygame"},
        {"WinSound", "audio/winSound"},       {"LoseSound", "audio/loseSound"},
        {"HeroWinSound", "audio/herowin"},    {"RescuePrincess", "audio/rescueprincess"},
        {"PrincessDie", "audio/princessDie"}, {"HeroDie", "audio/heroDie"},
        {"LavaXwater", "audio/lavaxwater"},   {"SoundEneDie", "audio/enemydie"},
        {"DragKey_sound", "audio/dragKey"},   {"Chest_Drop", "audio/chestDrop"}};
    for (auto& [op, clip] : effects) {
        int before = countNotices(*s.t, eng::AudioNotice::Kind::OneShot, clip, "Sound");
        ASSERT_TRUE(eng::callOperation(*s.mm, op)) << op;
        EXPECT_EQ(countNotices(*s.t, eng::AudioNotice::Kind::OneShot, clip, "Sound"), before + 1) << op;
        EXPECT_EQ(countNotices(*s.t, eng::AudioNotice::Kind::OneShot, clip, "Music"), 0) << op;
    }
    // Effects overlap freely.
    s.mm->WinSound();
    s.mm->WinSound();
    // At least two, not exactly two: no frame has run since the loop above, so its effects may
    // still be playing.
    EXPECT_GE(s.mm->sound->oneShotsPlaying(), 2);
}

TEST(MusicEffects, SoundOffSilencesAnEffectAlreadyPlaying) {
    MusicScene s("Elsewhere");
    // With the music stopped, the peak and the audible frames measure the effect alone.
    s.mm->music->stop();
    auto* backend = s.t->module<eng::AudioSystem>()->nullBackend();
    ASSERT_NE(backend, nullptr);
    s.mm->LoseSound();  // three seconds long
    s.t->runFrames(5);
    EXPECT_GT(backend->peak, 0.1f);

    DataParam::sound = 1;
    s.mm->ControlSound();
    EXPECT_TRUE(s.mm->sound->mute);
    // Cleared after the mute, so the count covers muted frames only.
    backend->clear();
    s.t->runFrames(10);
    EXPECT_GT(s.mm->sound->oneShotsPlaying(), 0) << "still playing, silently";
    EXPECT_EQ(backend->audibleFrames, 0);

    DataParam::sound = 0;
    // No effect is started again here; what becomes audible is the rest of the one that went on
    // silently.
    s.mm->ControlSound();
    s.t->runFrames(5);
    EXPECT_GT(backend->audibleFrames, 0);
}

TEST(MusicManagerLife, ASecondManagerDestroysItselfAndTheFirstKeepsPlaying) {
    MusicScene s("MainMenu");
    auto* first = s.mm;
    first->SetMusicBg();  // as the menu's start does
    std::string track = first->music->clip;
    ASSERT_TRUE(s.t->loadSceneNow("PlayGame"));
    s.t->runFrames(2);
    EXPECT_EQ(MusicManager::Instance, first);
    // A second manager that is waiting to be destroyed can still be in the tree, so it is left out
    // of the count.
    int managers = 0;
    s.t->forEachRoot([&](eng::GameObject& r) {
        for (auto* m : r.getComponentsInChildren<MusicManager>(true))
            if (!m->gameObject().isDestroyPending()) ++managers;
    });
    EXPECT_EQ(managers, 1);
    EXPECT_EQ(first->music->clip, track) << "only the new scene's own start picks the next track";
    EXPECT_TRUE(first->music->isPlaying());
}

TEST(Screenshot, SpaceSavesATwiceSizeCaptureNamedBySecondsSinceStart) {
    MusicScene s("Elsewhere");
    std::vector<std::pair<std::filesystem::path, int>> written;
    // The writer only records its arguments and reports success. It holds a reference to the local
    // list, so it has to be taken out again before the test ends.
    eng::capture::setWriter([&](const std::filesystem::path& f, int scale) {
        written.emplace_back(f, scale);
        return true;
    });
    auto* shot = objectAt(*s.t, "Capture")->getComponent<screenshot>();
    shot->TakeAShot = true;
    s.t->runFrames(3);
    EXPECT_TRUE(written.empty()) << "only a key press captures while the game runs";

    auto* input = s.t->module<eng::Input>();
    input->keyDown("Space");
    s.t->runFrames(1);
    // Read straight after the frame that saw the key, because the name is built from that frame's
    // time and later frames move the clock on.
    double at = s.t->time().time;
    input->keyUp("Space");
    s.t->runFrames(2);
    eng::capture::setWriter({});
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].second, 2);
    EXPECT_EQ(written[0].first.parent_path(), s.t->dataDir());
    EXPECT_EQ(written[0].first.filename().string(), screenshot::fileName(at));
    EXPECT_FALSE(shot->TakeAShot);
    // A fraction is kept and a whole number gets no decimals.
    EXPECT_EQ(screenshot::fileName(12.5), "shot_12.5.png");
    EXPECT_EQ(screenshot::fileName(3), "shot_3.png");
}
