#include <gtest/gtest.h>

#include "data/DataParam.h"
#include "data/SaveData.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "support/test_engine.h"

namespace {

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
    eng::PrefStore disk() {
        eng::PrefStore d(t->prefs().file());
        d.load();
        return d;
    }
    int keepers() {
        int n = 0;
        t->forEachRoot([&](eng::GameObject& r) { n += static_cast<int>(r.getComponentsInChildren<SaveData>().size()); });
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
    for (int i = 0; i < 300 && !load->isDone(); ++i) t->runFrames(1);
    ASSERT_EQ(t->activeSceneName(), "Second");
    t->runFrames(2);
    EXPECT_EQ(SaveData::sa, first) << "the first one keeps the post";
    EXPECT_EQ(keepers(), 1) << "the copy the second scene brought destroyed itself";

    setRecord(12, 50, 2);
    t->notifyPause(true);
    EXPECT_EQ(disk().getInt(DataParam::CURRENTLEVEL), 12) << "the survivor still saves";
}

struct NoticeCase {
    const char* what;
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
    int gold = 1000;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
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
            EXPECT_EQ(d.getInt(DataParam::TUTORIAL), 0);
        } else {
            EXPECT_EQ(d.getInt(DataParam::GOLD, -1), before);
        }
    }
}

// ---------------------------------------------------------------- the record itself

struct ClampCase {
    int level, process;
    int wantLevel, wantProcess;
};

TEST(PlayerRecord, LoadedLevelAndStripAreBroughtIntoRangeWithOneLogLine) {
    const ClampCase cases[] = {
        {0, 0, 0, 0},     {124, 4, 124, 4}, {57, 3, 57, 3},   {-5, 2, 0, 2},
        {125, 1, 124, 1}, {9000, 7, 124, 4}, {3, -1, 3, 0},   {-2147483647 - 1, 5, 0, 4},
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.level << ", " << c.process);
        DataParam::currentlevel = c.level;
        DataParam::currenProcess = c.process;
        eng::LogCapture log;
        const bool changed = DataParam::clampLoaded();
        EXPECT_EQ(DataParam::currentlevel, c.wantLevel);
        EXPECT_EQ(DataParam::currenProcess, c.wantProcess);
        const bool inRange = c.level == c.wantLevel && c.process == c.wantProcess;
        EXPECT_EQ(changed, !inRange);
        EXPECT_EQ(log.lines().size(), inRange ? 0u : 1u);
    }
}

TEST(PlayerRecord, AdvanceStopsAtTheLastLevelAndWrapsTheStrip) {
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
