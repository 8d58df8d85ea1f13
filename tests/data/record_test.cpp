// The player's record through the real frame loop and a real store file: what a player who
// starts, plays, is killed and comes back finds.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/text.h"
#include "frontend/menu_helpers.h"
#include "level/GameController.h"
#include "level/MapController.h"
#include "support/test_engine.h"

namespace {

using testing_support::TempDir;

// A store file as a player's earlier runs left it.
void writeStore(const TempDir& d, const nlohmann::json& ints,
                const nlohmann::json& strings = {{"username", "Quenwyl"}}) {
    nlohmann::json j;
    j["ints"] = ints;
    j["strings"] = strings;
    d.write("prefs.json", j.dump(1));
}

eng::PrefStore onDisk(const TempDir& d) {
    eng::PrefStore s(d.path() / "prefs.json");
    s.load();
    return s;
}

// Whatever an earlier test left in the record must not pass for a load.
void scrambleRecord() {
    for (const auto& e : DataParam::entries()) *e.field = 7;
}

// The game as the binary runs it: engine, record, first scene.
struct GameRun {
    GameRun(const TempDir& d, const std::string& scene) {
        opt.headless = true;
        opt.dataDir = d.path().string();
        opt.scene = scene;
        engine = app::makeEngine(opt);
        ok = app::startFirstScene(*engine, opt);
    }
    void seconds(float s) { engine->runSeconds(s); }
    app::Options opt;
    std::unique_ptr<eng::Engine> engine;
    bool ok = false;
};

TEST(RecordAtBoot, AStartStraightIntoALevelPlaysTheStoredLevelAndKeepsTheRecord) {
    TempDir d;
    writeStore(d, {{"currentlevel", 2},
                   {"processingame", 2},
                   {"counthealth", 2},
                   {"timeheart", 0},
                   {"gold", 50},
                   {"tutorial", 2},
                   {"rate", 1},
                   {"musicsetting", 1},
                   {"soundsetting", 0}});
    scrambleRecord();
    {
        GameRun run(d, "PlayGame");
        ASSERT_TRUE(run.ok);
        run.seconds(0.5f);
        ASSERT_NE(GameController::Instance, nullptr);
        ASSERT_NE(GameController::Instance->txtCurrenLevel, nullptr);
        EXPECT_EQ(GameController::Instance->txtCurrenLevel->text, "Level 3");
        ASSERT_NE(MapController::Instance, nullptr) << "the stored level's map loaded";
        run.engine->notifyQuit();
    }
    auto s = onDisk(d);
    EXPECT_EQ(s.getInt("currentlevel", -1), 2);
    EXPECT_EQ(s.getInt("processingame", -1), 2);
    EXPECT_EQ(s.getInt("gold", -1), 50);
    EXPECT_EQ(s.getInt("counthealth", -1), 2);
    EXPECT_EQ(s.getInt("tutorial", -1), 2);
    EXPECT_EQ(s.getInt("rate", -1), 1);
    EXPECT_EQ(s.getInt("musicsetting", -1), 1);
}

TEST(RecordAtBoot, AFreshStartStraightIntoALevelBeginsWithTheFirstRunRecord) {
    TempDir d;
    scrambleRecord();
    {
        GameRun run(d, "PlayGame");
        ASSERT_TRUE(run.ok);
        run.seconds(0.5f);
        EXPECT_EQ(DataParam::healthcount, 3);
        EXPECT_EQ(DataParam::currentlevel, 0);
        run.engine->notifyQuit();
    }
    auto s = onDisk(d);
    EXPECT_EQ(s.getString("username"), "Quenwyl");
    EXPECT_EQ(s.getInt("counthealth", -1), 3);
    EXPECT_EQ(s.getInt("gold", -1), 0);
}

// A won level is on disk before the player touches anything: no quit, pause or home needed.
TEST(RecordOnChange, AWinIsStoredAtOnceWithItsGoldAndTheAdvance) {
    TempDir d;
    std::string error;
    app::PlayerConfig cfg;
    cfg.dataDir = d.path().string();
    auto info = app::inspectLevel(cfg, 2, error);
    ASSERT_TRUE(info) << error;
    ASSERT_FALSE(info->solution.empty());
    DataParam::totalGold = 50;
    DataParam::healthcount = 2;
    app::PullPlan plan;
    plan.pins = info->solution;
    ASSERT_EQ(app::playLevel(cfg, 2, plan).outcome, app::Outcome::Win);
    auto s = onDisk(d);
    EXPECT_EQ(s.getInt("gold", -1), 50 + 105) << "level 2 pays 105";
    EXPECT_EQ(s.getInt("currentlevel", -1), 2) << "the next level, level 3";
    EXPECT_EQ(s.getInt("processingame", -1), 1);
    EXPECT_EQ(s.getInt("counthealth", -1), 2);
}

// ---------------------------------------------------------------- damaged stores

// The record a player built up; every case spoils one entry of it.
nlohmann::json goodInts() {
    return {{"currentlevel", 3}, {"processingame", 2}, {"counthealth", 2},  {"timeheart", 0},    {"gold", 50},
            {"tutorial", 2},     {"rate", 1},          {"musicsetting", 1}, {"soundsetting", 0}, {"reducemotion", 1}};
}

std::string levelLine(eng::Engine& e) {
    auto* o = menu_test::objectAt(e, "Canvas/MainUI/TxtLevel");
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text : "<none>";
}

// One bad entry: it alone is replaced (by its first-run value when it is no number, by the
// nearest end of its range when it is one), with one line naming it; the rest of the record
// is kept, shown and saved, and the last good backup is not pushed out.
TEST(RecordDamaged, OneBadEntryIsReplacedAloneAndTheRestKept) {
    struct Case {
        const char* what;
        std::string key;
        nlohmann::json value;  // in "ints"; null: the key moves to "strings" as text
        int want;
        const char* shown;  // what the warning must show of the value
    };
    const Case cases[] = {
        {"gold beyond 32 bits", "gold", 99999999999LL, 0, "99999999999"},
        {"gold a fraction", "gold", 12.5, 0, "12.5"},
        {"hearts as text", "counthealth", "three", 3, "three"},
        {"hearts a bool", "counthealth", true, 3, "true"},
        {"hearts as a text entry", "counthealth", nullptr, 3, "2"},
        {"endless hearts", "counthealth", 2147483647, 3, "2147483647"},
        {"negative hearts", "counthealth", -3, 0, "-3"},
        {"lowest hearts", "counthealth", -2147483647 - 1, 0, "-2147483648"},
        {"tutorial far beyond", "tutorial", 2147483647, 3, "2147483647"},
        {"negative gold", "gold", -40, 0, "-40"},
        {"music switch 5", "musicsetting", 5, 1, "5"},
        {"reduce motion -1", "reducemotion", -1, 0, "-1"},
        {"level beyond the last", "currentlevel", 400, 124, "400"},
        {"countdown beyond one heart", "timeheart", 90000, 1200, "90000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        nlohmann::json ints = goodInts();
        nlohmann::json strings = {{"username", "Quenwyl"}};
        const int before = ints[c.key].get<int>();
        if (c.value.is_null()) {
            strings[c.key] = std::to_string(before);
            ints.erase(c.key);
        } else {
            ints[c.key] = c.value;
        }
        writeStore(d, goodInts());
        std::filesystem::rename(d.path() / "prefs.json", d.path() / "prefs.json.bak");
        writeStore(d, ints, strings);
        std::ifstream bakIn(d.path() / "prefs.json.bak");
        const std::string goodBackup((std::istreambuf_iterator<char>(bakIn)), {});
        scrambleRecord();
        eng::LogCapture log;
        GameRun run(d, "MainMenu");
        ASSERT_TRUE(run.ok);
        run.seconds(0.1f);
        EXPECT_EQ(log.count(c.key), 1) << "one line names the entry";
        bool shown = false;
        for (auto& l : log.lines()) shown |= l.find(c.key) != std::string::npos && l.find(c.shown) != std::string::npos;
        EXPECT_TRUE(shown) << "the line shows the value";
        for (const auto& e : DataParam::entries()) {
            const int want = e.key == c.key ? c.want : goodInts()[e.key].get<int>();
            EXPECT_EQ(*e.field, want) << e.key;
        }
        EXPECT_EQ(levelLine(*run.engine), c.key == "currentlevel" ? "LEVEL 125/125" : "LEVEL 4/125");
        run.engine->notifyPause(true);
        auto s = onDisk(d);
        for (const auto& e : DataParam::entries()) {
            const int want = e.key == c.key ? c.want : goodInts()[e.key].get<int>();
            EXPECT_EQ(s.getInt(e.key, -99), want) << e.key << " on disk";
        }
        std::ifstream bakAfter(d.path() / "prefs.json.bak");
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(bakAfter)), {}), goodBackup) << "the good backup stays";
    }
}

// Whole files that cannot be used: the newest complete one of the backup and a save that died
// before its rename takes their place; a huge string costs only itself.
TEST(RecordDamaged, AnUnusableFileGivesWayToTheNewestCompleteSave) {
    auto text = [](int gold) {
        nlohmann::json ints = goodInts();
        ints["gold"] = gold;
        return nlohmann::json{{"ints", ints}, {"strings", {{"username", "Quenwyl"}}}}.dump(1);
    };
    const std::string huge = text(77) + std::string(2 * 1024 * 1024, ' ');
    struct Case {
        const char* what;
        std::string main, bak, tmp;
        int wantGold;
    };
    const Case cases[] = {
        {"torn main, older backup, complete save after it", "{\"ints\":{\"gold\":9", text(10), text(20), 20},
        {"torn main, backup only", "{\"ints\":{\"gold\":9", text(10), "", 10},
        {"a main file over 1 MB", huge, text(10), "", 10},
        {"main gone, a complete save", "", "", text(20), 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const auto now = std::filesystem::file_time_type::clock::now();
        int age = 30;
        for (auto [name, body] :
             {std::pair{"prefs.json.bak", &c.bak}, {"prefs.json", &c.main}, {"prefs.json.tmp", &c.tmp}}) {
            age -= 10;
            if (body->empty()) continue;
            std::filesystem::last_write_time(d.write(name, *body), now - std::chrono::seconds(age));
        }
        scrambleRecord();
        eng::LogCapture log;
        GameRun run(d, "MainMenu");
        ASSERT_TRUE(run.ok);
        run.seconds(0.1f);
        EXPECT_EQ(DataParam::totalGold, c.wantGold);
        EXPECT_EQ(DataParam::currentlevel, 3);
        EXPECT_EQ(log.count("preferences"), 1) << "one line says which file was used";
        run.engine->notifyPause(true);
        EXPECT_EQ(onDisk(d).getInt("gold", -1), c.wantGold);
    }
}

TEST(RecordDamaged, AHugeTextEntryIsDroppedAndTheRecordKept) {
    TempDir d;
    writeStore(d, goodInts(), {{"username", "Quenwyl"}, {"lasttimeheart", std::string(50000, 'x')}});
    scrambleRecord();
    eng::LogCapture log;
    GameRun run(d, "MainMenu");
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(log.count("lasttimeheart"), 1);
    EXPECT_EQ(DataParam::totalGold, 50);
    EXPECT_EQ(DataParam::healthcount, 2);
    run.engine->notifyPause(true);
    EXPECT_FALSE(onDisk(d).hasKey("lasttimeheart"));
    EXPECT_EQ(onDisk(d).getInt("gold"), 50);
}

// ---------------------------------------------------------------- hearts countdown

// A countdown left on a pause and a kill resumes from what was left at the pause: the time
// before it is not counted again at the next start.
TEST(RecordCountdown, APauseAndAKillDoNotCountTheTimeBeforeThePauseTwice) {
    struct Case {
        double awayAfterPause;  // seconds from the pause (and kill) to the next start
        int wantHearts;
    };
    // Paused 600 s into a fresh 1200 s countdown, which shows one second less at once: 599 s left.
    for (Case c : {Case{1, 0}, Case{590, 0}, Case{600, 1}, Case{1801, 2}}) {
        SCOPED_TRACE(c.awayAfterPause);
        menu_test::SetClock clock(menu_test::baseTime());
        TempDir d;
        writeStore(d, {{"currentlevel", 3}, {"counthealth", 0}, {"timeheart", 0}, {"gold", 50}, {"tutorial", 2}});
        TempDir killed;
        {
            GameRun run(d, "MainMenu");
            ASSERT_TRUE(run.ok);
            run.engine->settings().headlessFrameTime = 0.1f;
            run.seconds(0.5f);
            menu_test::tap(*run.engine, "BtnPlay");
            ASSERT_TRUE(menu_test::isShown(*run.engine, "Canvas/HeartPanel"));
            for (int i = 0; i < 6000; ++i) {
                clock.advance(0.1);
                run.engine->frame(0.1f);
            }
            run.engine->notifyPause(true);
            // The pause's save is written off the frame, within a write's time; a paused app
            // has that long before it may be killed.
            ASSERT_TRUE(run.engine->prefs().flush());
            // The kill: the files as they are now; nothing the engine does afterwards counts.
            for (const char* f : {"prefs.json", "prefs.json.bak"})
                if (std::filesystem::exists(d.path() / f)) std::filesystem::copy_file(d.path() / f, killed.path() / f);
        }
        clock.advance(c.awayAfterPause);
        scrambleRecord();
        GameRun again(killed, "MainMenu");
        ASSERT_TRUE(again.ok);
        EXPECT_EQ(DataParam::healthcount, c.wantHearts);
        EXPECT_EQ(DataParam::totalGold, 50);
    }
}

}  // namespace
