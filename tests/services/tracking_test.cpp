/*
 * Checks what the game reports, and how often, inside a running engine. The reporting tests load
 * the small Services scene, run a few frames so the start code has sent its own event and connect,
 * then read what the analytics and attribution modules recorded. The trackers are reached through
 * static instance pointers, which are used only after the scene load has set them. The last test
 * uses the real game content and changes scenes, to show that the long-lived objects survive and
 * are not doubled.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "data/DataParam.h"
#include "data/SaveData.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "frontend/MusicManager.h"
#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics_service.h"
#include "sdk/attribution/attribution_service.h"
#include "services/AdsManager.h"
#include "services/AnalyticsCantro.h"
#include "services/AttributionStarter.h"
#include "services/TrackingManager.h"
#include "support/test_engine.h"

using testing_support::gameContent;
using testing_support::testData;
using testing_support::TestEngine;

namespace {
sdk::analytics::AnalyticsService& analytics(TestEngine& t) { return *t->module<sdk::analytics::AnalyticsService>(); }

// Every component of type T in the live scene and among the survivors.
template <class T>
int liveCount(eng::Engine& e) {
    int n = 0;
    e.forEachRoot([&](eng::GameObject& r) {
        // An object already marked for destruction is not counted, since it can stay in the tree
        // for a while after a duplicate has been told to go.
        for (auto* c : r.getComponentsInChildren<T>(true))
            if (!c->gameObject().isDestroyPending()) ++n;
    });
    return n;
}

// The load only advances while frames run. The limit of 300 turns a stuck load into a failure
// instead of an endless loop. A failed ASSERT leaves this function only, so the calling test goes
// on.
void switchTo(TestEngine& t, const std::string& scene) {
    auto load = t->loadSceneAsync(scene);
    ASSERT_TRUE(load);
    for (int i = 0; i < 300 && !load->isDone(); ++i) t->runFrames(1);
    ASSERT_TRUE(load->isDone());
    ASSERT_EQ(t->activeSceneName(), scene);
    // Gives the objects of the new scene time to start and the duplicates among them time to be
    // removed before they are counted.
    t->runFrames(3);
}
}  // namespace

TEST(Tracking, EventNamesCarryTheLevelNumber) {
    TestEngine t(testData("services/data"));
    ASSERT_TRUE(t->loadSceneNow("Services"));
    t->runFrames(2);
    // Empties the memory only. The level start's event stays in the file, which is why five names
    // are compared below but six lines are counted.
    analytics(t).clearEvents();
    auto* tm = TrackingManager::instance;
    ASSERT_NE(tm, nullptr);
    tm->PlayLevel(1);
    tm->Win_Level(125);
    tm->Lose_Level(7);
    tm->MainMenu("ClickSetting");
    tm->WatchAds("skiplevel");
    EXPECT_EQ(analytics(t).eventNames(), (std::vector<std::string>{"play_level_1", "win_level_125", "lose_level_7",
                                                                   "ClickSetting", "Watch_ads_skiplevel"}));
    analytics(t).flush();
    std::ifstream in(t.data.path() / "events.jsonl");
    int lines = 0;
    for (std::string l; std::getline(in, l);) ++lines;
    EXPECT_EQ(lines, 6) << "the level start's event and these five, one line each";
}

TEST(Tracking, TheLevelStartReportsItsLevel) {
    // The stored level counts from 0 and the event name from 1: index 124 reports play_level_125.
    for (int index : {0, 124}) {
        TestEngine t(testData("services/data"));
        t->prefs().setString("username", "Quenwyl");
        t->prefs().setInt("currentlevel", index);
        ASSERT_TRUE(t->loadSceneNow("Services"));
        t->runFrames(2);
        EXPECT_EQ(analytics(t).eventNames(), std::vector<std::string>{"play_level_" + std::to_string(index + 1)});
    }
}

TEST(Tracking, AFailedDependencyCheckIsOnlyLogged) {
    TestEngine t(testData("services/data"));
    // The check is started by the scene, so its result has to be chosen before the load.
    analytics(t).setDependencyStatus(sdk::analytics::DependencyStatus::UnavailableMissing);
    eng::LogCapture log;
    ASSERT_TRUE(t->loadSceneNow("Services"));
    t->runFrames(2);
    // The answer comes on another thread; without this wait the log could be counted before the
    // message is in it.
    analytics(t).waitForDependencyCheck();
    EXPECT_EQ(log.count("could not resolve all of the analytics service's dependencies: status 3"), 1);
    TrackingManager::instance->PlayLevel(2);
    EXPECT_EQ(analytics(t).eventNames().back(), "play_level_2") << "events go out regardless";
}

TEST(Tracking, CustomAndTimedEventsOfTheSecondPoster) {
    TestEngine t(testData("services/data"));
    ASSERT_TRUE(t->loadSceneNow("Services"));
    t->runFrames(2);
    analytics(t).clearEvents();
    ASSERT_NE(AnalyticsCantro::Instance, nullptr);
    AnalyticsCantro::Instance->PostEventCustom("tutorial_done");
    // The last argument is the event's name; the time becomes the parameter name and the 3 its
    // value, both as text.
    AnalyticsCantro::Instance->LogTimePlay(12.5, 3, "level_3");
    auto& ev = analytics(t).events();
    ASSERT_EQ(ev.size(), 2u);
    EXPECT_EQ(ev[0].name, "tutorial_done");
    EXPECT_TRUE(ev[0].paramName.empty());
    EXPECT_EQ(ev[1].name, "level_3");
    EXPECT_EQ(ev[1].paramName, "12.5");
    EXPECT_EQ(ev[1].paramValue, "3");
}

TEST(Attribution, ConnectsAtStartAndOnEachResumeOnly) {
    TestEngine t(testData("services/data"));
    // Static, so a key kept from an earlier test could hide that this scene did not supply one.
    AttributionStarter::apiKey.clear();
    ASSERT_TRUE(t->loadSceneNow("Services"));
    t->runFrames(2);
    auto* attribution = t->module<sdk::attribution::AttributionService>();
    ASSERT_EQ(attribution->connects().size(), 1u);
    EXPECT_EQ(attribution->connects()[0].apiKey, "TESTKEY0000000000000000000000ZZ9");
    t->notifyPause(true);
    EXPECT_EQ(attribution->connects().size(), 1u);
    t->notifyPause(false);
    t->notifyPause(true);
    t->notifyPause(false);
    // One connect at the start and one for each of the two resumes make 3; the pauses add none.
    EXPECT_EQ(attribution->connects().size(), 3u);
    AttributionStarter::apiKey.clear();
}

TEST(LongLived, OneLiveInstanceOfEachAcrossSceneChanges) {
    TestEngine t(gameContent());
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(3);
    // These pointers are the reference for the whole test: after each change the statics must
    // still name the same objects, not equal new ones.
    auto* save = SaveData::sa;
    auto* music = MusicManager::Instance;
    auto* ads = AdsManager::instance;
    auto* tracking = TrackingManager::instance;
    auto* cantro = AnalyticsCantro::Instance;
    ASSERT_TRUE(save && music && ads && tracking && cantro);
    auto* net = t->module<sdk::ads::AdNetwork>();
    auto* attribution = t->module<sdk::attribution::AttributionService>();

    // The last step loads MainMenu while it is already active, so a plain reload is covered too.
    for (const char* scene : {"PlayGame", "MainMenu", "MainMenu"}) {
        switchTo(t, scene);
        EXPECT_EQ(SaveData::sa, save) << scene;
        EXPECT_EQ(MusicManager::Instance, music) << scene;
        EXPECT_EQ(AdsManager::instance, ads) << scene;
        EXPECT_EQ(TrackingManager::instance, tracking) << scene;
        EXPECT_EQ(AnalyticsCantro::Instance, cantro) << scene;
        EXPECT_EQ(liveCount<SaveData>(*t), 1) << scene;
        EXPECT_EQ(liveCount<MusicManager>(*t), 1) << scene;
        EXPECT_EQ(liveCount<AdsManager>(*t), 1) << scene;
        EXPECT_EQ(liveCount<TrackingManager>(*t), 1) << scene;
        EXPECT_EQ(liveCount<AnalyticsCantro>(*t), 1) << scene;
        // A second ad manager left subscribed would handle each close as well and pay a reward
        // twice.
        EXPECT_EQ(net->subscriberCount(), 1) << "each notice reaches one handler";
        // A second starter would connect again on its own start, so the count shows that none ran
        // after a scene change.
        EXPECT_EQ(attribution->connects().size(), 1u) << "the app started once";
    }
    // The surviving saver still saves on focus loss.
    int saves = t->prefs().saveCount();
    t->notifyFocus(false);
    // Exactly one more save: none would mean the saver was lost in a scene change, and two that a
    // duplicate still listens.
    EXPECT_EQ(t->prefs().saveCount(), saves + 1);
}
