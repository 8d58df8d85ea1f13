// The player's record through the real frame loop and a real store file: what a player who
// starts, plays, is killed and comes back finds.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/app.h"
#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/text.h"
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

}  // namespace
