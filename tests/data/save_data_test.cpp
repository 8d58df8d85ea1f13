/*
 * Checks how the player record in DataParam's static fields reaches the preference file, and how
 * out-of-range values in those fields are limited. The SaveDataTest cases load a scene in a test
 * engine, fill the fields through setRecord, send the engine a notice and read the file back
 * through a separate store. The PlayerRecord cases work on the fields directly, without an engine.
 * The fields are shared by the whole process and outlive a test, so each test sets the values it
 * depends on before it acts.
 */
#include <gtest/gtest.h>

#include "data/DataParam.h"
#include "data/SaveData.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "support/test_engine.h"

namespace {

// Changes the fields in memory only, so a value found on disk afterwards shows that a save took
// place.
void setRecord(int level, int gold, int tutorial) {
    DataParam::currentlevel = level;
    DataParam::currenProcess = 2;
    DataParam::healthcount = 1;
    DataParam::timeheart = 300;
    DataParam::music = 1;
    DataParam::sound = 0;
    DataParam::totalGold = gold;
    DataParam::tutorial = tutorial;
    DataParam::rate = 1;
}

class SaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        setRecord(7, 300, 2);
        ASSERT_TRUE(t->loadSceneNow("First"));
        t->runFrames(1);
    }
    // Loads a separate store from the same file, so a test sees what was written and not what the
    // engine's own store holds in memory.
    eng::PrefStore disk() {
        eng::PrefStore d(t->prefs().file());
        d.load();
        return d;
    }
    int keepers() {
        int n = 0;
        t->forEachRoot(
            [&](eng::GameObject& r) { n += static_cast<int>(r.getComponentsInChildren<SaveData>().size()); });
        return n;
    }
    testing_support::TestEngine t{testing_support::testData("data/data")};
};

TEST_F(SaveDataTest, AsksForThreeHundredFramesAndSurvivesTheSceneChange) {
    EXPECT_EQ(t->settings().targetFrameRate, 300);
    SaveData* first = SaveData::sa;
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->gameObject().survivesSceneChange());

    auto load = t->loadSceneAsync("Second");
    ASSERT_TRUE(load);
    // The limit of 300 frames turns a load that never finishes into a failure at the next
    // assertion instead of a hang.
    for (int i = 0; i < 300 && !load->isDone(); ++i) t->runFrames(1);
    ASSERT_EQ(t->activeSceneName(), "Second");
    t->runFrames(2);
    EXPECT_EQ(SaveData::sa, first) << "the first one keeps the post";
    EXPECT_EQ(keepers(), 1) << "the copy the second scene brought destroyed itself";

    // Level 12 differs from the 7 set in SetUp, so finding 12 on disk proves a save made after the
    // scene change.
    setRecord(12, 50, 2);
    t->notifyPause(true);
    EXPECT_EQ(disk().getInt(DataParam::CURRENTLEVEL), 12) << "the survivor still saves";
}

struct NoticeCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything; the engine
    // comes in as the argument.
    void (*notice)(eng::Engine&);
    bool saves;
};

TEST_F(SaveDataTest, SavesTheWholeRecordOnPauseFocusLossAndQuitOnly) {
    const NoticeCase cases[] = {
        {"pause", [](eng::Engine& e) { e.notifyPause(true); }, true},
        {"resume", [](eng::Engine& e) { e.notifyPause(false); }, false},
        {"focus lost", [](eng::Engine& e) { e.notifyFocus(false); }, true},
        {"focus regained", [](eng::Engine& e) { e.notifyFocus(true); }, false},
        {"quit", [](eng::Engine& e) { e.notifyQuit(); }, true},
    };
    // Incremented before each use, giving 1001 to 1005, so no case can pass on gold left in the
    // file by an earlier one.
    int gold = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The -1 stands for a missing key, which keeps "never saved" distinct from a saved 0.
        const int before = disk().getInt(DataParam::GOLD, -1);
        setRecord(9, ++gold, 1);
        const int saves = t->prefs().saveCount();
        c.notice(*t);
        EXPECT_EQ(t->prefs().saveCount() > saves, c.saves);
        auto d = disk();
        if (c.saves) {
            EXPECT_EQ(d.getInt(DataParam::GOLD), gold);
            EXPECT_EQ(d.getInt(DataParam::CURRENTLEVEL), 9);
            EXPECT_EQ(d.getInt(DataParam::PROCESSINGAME), 2);
            EXPECT_EQ(d.getInt(DataParam::COUNTHEALTH), 1);
            EXPECT_EQ(d.getInt(DataParam::TIMEHEART), 300);
            EXPECT_EQ(d.getInt(DataParam::MUSICSETTING), 1);
            EXPECT_TRUE(d.hasKey(DataParam::SOUNDSETTING));
            EXPECT_EQ(d.getInt(DataParam::RATE), 1);
            // The record holds tutorial 1 here but 0 is expected in the file, so this field is not
            // saved as a plain copy.
            EXPECT_EQ(d.getInt(DataParam::TUTORIAL), 0);
        } else {
            // Memory already holds the new gold, so finding the old value shows the notice wrote
            // nothing. After pause saves 1001, resume must leave 1001 although the field is 1002.
            EXPECT_EQ(d.getInt(DataParam::GOLD, -1), before);
        }
    }
}

// ---------------------------------------------------------------- the record itself

struct ClampCase {
    const char* key;
    int stored;
    // Equal to stored when the value is in range; the test also uses that equality to decide
    // whether a change and a log line are expected.
    int want;
};

// Every stored integer, out of its range, comes back to the nearest end of it, with one line
// naming it; the others are untouched and say nothing.
TEST(PlayerRecord, LoadedValuesAreBroughtIntoRangeWithOneLogLineEach) {
    // The minimum is written as a subtraction because 2147483648 does not fit an int, so negating
    // that literal would not give an int constant.
    constexpr int kMin = -2147483647 - 1, kMax = 2147483647;
    const ClampCase cases[] = {
        {"currentlevel", 0, 0},
        {"currentlevel", 124, 124},
        {"currentlevel", -5, 0},
        {"currentlevel", 125, 124},
        {"currentlevel", kMin, 0},
        {"processingame", 4, 4},
        {"processingame", 7, 4},
        {"processingame", -1, 0},
        {"counthealth", 3, 3},
        {"counthealth", kMax, 3},
        {"counthealth", -3, 0},
        {"counthealth", kMin, 0},
        {"timeheart", 1200, 1200},
        {"timeheart", 5000000, 1200},
        {"timeheart", -1, 0},
        {"musicsetting", 1, 1},
        {"musicsetting", 2, 1},
        {"soundsetting", -4, 0},
        {"gold", kMax, kMax},
        {"gold", -50, 0},
        {"gold", kMin, 0},
        {"tutorial", 2, 2},
        {"tutorial", kMax, 3},
        {"tutorial", -1, 0},
        {"rate", 1, 1},
        {"rate", 9, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " " << c.stored);
        // Puts every field at its first-run value, so only the field under test can be out of
        // range and cause a log line.
        for (const auto& e : DataParam::entries()) *e.field = e.firstRun;
        const DataParam::Entry* entry = nullptr;
        for (const auto& e : DataParam::entries())
            if (std::string(e.key) == c.key) entry = &e;
        ASSERT_NE(entry, nullptr);
        *entry->field = c.stored;
        eng::LogCapture log;
        const bool changed = DataParam::clampLoaded();
        EXPECT_EQ(*entry->field, c.want);
        EXPECT_EQ(changed, c.stored != c.want);
        ASSERT_EQ(log.lines().size(), c.stored != c.want ? 1u : 0u);
        if (c.stored != c.want) {
            EXPECT_NE(log.lines()[0].find(c.key), std::string::npos) << log.lines()[0];
            EXPECT_NE(log.lines()[0].find(std::to_string(c.stored)), std::string::npos) << log.lines()[0];
        }
        // Entries are told apart by address, which relies on entries() giving the same storage on
        // each call.
        for (const auto& e : DataParam::entries())
            if (&e != entry) {
                EXPECT_EQ(*e.field, e.firstRun) << e.key;
            }
    }
}

TEST(PlayerRecord, AdvanceStopsAtTheLastLevelAndWrapsTheStrip) {
    // Starts four levels short of the last, 124. The fourth step gives 124 with process 4; the
    // next keeps the level and wraps the process to 0, showing that the strip goes on moving after
    // the level has stopped.
    DataParam::currentlevel = 120;
    DataParam::currenProcess = 0;
    std::vector<std::pair<int, int>> seen;
    for (int i = 0; i < 7; ++i) {
        DataParam::advanceLevel();
        seen.emplace_back(DataParam::currentlevel, DataParam::currenProcess);
    }
    const std::vector<std::pair<int, int>> want = {{121, 1}, {122, 2}, {123, 3}, {124, 4},
                                                   {124, 0}, {124, 1}, {124, 2}};
    EXPECT_EQ(seen, want);
}

}  // namespace
