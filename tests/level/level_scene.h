#pragma once
// The test play scene run through the real frame loop, with the player record set up first.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "level/GameController.h"
#include "level/LoadingScene.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"
#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics_service.h"
#include "support/test_engine.h"

namespace level_scene {

struct Record {
    int currentlevel = 0;
    int currenProcess = 0;
    int healthcount = 3;
    int storedHearts = 3;  // "counthealth" in the store
    int totalGold = 0;
    int tutorial = 2;
    int rate = 0;
    int music = 0;
    int sound = 0;
};

inline void setRecord(const Record& r) {
    DataParam::currentlevel = r.currentlevel;
    DataParam::currenProcess = r.currenProcess;
    DataParam::healthcount = r.healthcount;
    DataParam::timeheart = 0;
    DataParam::totalGold = r.totalGold;
    DataParam::tutorial = r.tutorial;
    DataParam::rate = r.rate;
    DataParam::music = r.music;
    DataParam::sound = r.sound;
}

class LevelScene : public ::testing::Test {
protected:
    testing_support::TestEngine t{testing_support::testData("level/data")};

    eng::Engine& e() { return *t; }

    // Loads the play scene with this record; the level starts with the first frame.
    void load(const Record& r = {}) {
        setRecord(r);
        LoadingScene::scenes.clear();
        e().prefs().setInt(DataParam::COUNTHEALTH, r.storedHearts);
        ASSERT_TRUE(e().loadSceneNow("PlayGame"));
        gc = GameController::Instance;
        ASSERT_NE(gc, nullptr);
    }
    void start(const Record& r = {}) {
        load(r);
        e().frame(e().settings().headlessFrameTime);
    }

    void frames(int n) { e().runFrames(n); }
    void seconds(float s) { e().runSeconds(s); }
    float dt() { return e().settings().headlessFrameTime; }

    // A scene object by its path of names from a top-level object, active or not.
    eng::GameObject* at(const std::string& path) {
        auto slash = path.find('/');
        std::string root = path.substr(0, slash);
        for (auto& r : e().sceneRoots()) {
            if (r->name != root) continue;
            return slash == std::string::npos ? r.get() : r->find(path.substr(slash + 1));
        }
        return nullptr;
    }
    bool active(const std::string& path) {
        eng::GameObject* o = at(path);
        EXPECT_NE(o, nullptr) << path;
        return o && o->activeSelf();
    }
    std::string text(eng::Text* t) { return t ? t->text : "<no text>"; }

    std::vector<std::string> events() {
        auto* a = e().module<sdk::analytics::AnalyticsService>();
        return a ? a->eventNames() : std::vector<std::string>{};
    }
    int eventCount(const std::string& name) {
        int n = 0;
        for (auto& ev : events()) n += ev == name;
        return n;
    }
    sdk::ads::AdNetwork* ads() { return e().module<sdk::ads::AdNetwork>(); }

    // Frames until `cond` holds, at most `limit` seconds; false on timeout.
    bool runUntil(const std::function<bool()>& cond, float limit) {
        int n = static_cast<int>(limit / dt()) + 1;
        for (int i = 0; i < n; ++i) {
            if (cond()) return true;
            e().frame(dt());
        }
        return cond();
    }

    // The hero's win as the hero reports it.
    void win() {
        GameController::stateGame = GameController::StateGame::Win;
        gc->WinState();
    }
    // A lethal hit as every hazard reports it: only while the level is still being played.
    void lethalHit() {
        auto s = GameController::stateGame;
        if (s == GameController::StateGame::Win || s == GameController::StateGame::Lose) return;
        GameController::stateGame = GameController::StateGame::Lose;
        gc->LoseState();
    }

    GameController* gc = nullptr;
};

}  // namespace level_scene
