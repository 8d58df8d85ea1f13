#pragma once
// A play scene for the pins and the hero, run through the real frame loop: the game's own
// templates and animation controllers, with test maps and a small play scene laid over them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/HeroController.h"
#include "data/DataParam.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "level/GameController.h"
#include "level/MapController.h"
#include "pins/KeyControl.h"
#include "support/test_engine.h"

namespace pin_play {
namespace fs = std::filesystem;

// Links every file of `from` into `to`, descending into folders that both have, so files
// of later layers replace those of earlier ones.
inline void overlay(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    for (const auto& e : fs::directory_iterator(from)) {
        fs::path dst = to / e.path().filename();
        if (e.is_directory()) {
            if (fs::is_symlink(dst)) {
                // An earlier layer linked this folder whole: replace the link by a real folder.
                fs::path was = fs::read_symlink(dst);
                fs::remove(dst);
                overlay(was, dst);
            }
            if (fs::exists(dst))
                overlay(e.path(), dst);
            else
                fs::create_directory_symlink(e.path(), dst);
        } else {
            if (fs::exists(dst) || fs::is_symlink(dst)) fs::remove(dst);
            fs::create_symlink(e.path(), dst);
        }
    }
}

struct Options {
    int level = 2;            // level number, 1..125
    int tutorial = 2;         // DataParam.tutorial at the start
    int storedTutorial = -1;  // "tutorial" in the store at the start; -1 leaves it out
    float fps = 60;
    std::vector<std::string> layers = {"pins/data"};  // test data folders over the game's content
};

class Play {
public:
    explicit Play(const Options& o = {}) : opt_(o) {
        overlay(testing_support::gameContent(), content_.path());
        for (const auto& l : o.layers) overlay(testing_support::testData(l), content_.path());
        DataParam::currentlevel = o.level - 1;
        DataParam::tutorial = o.tutorial;
        DataParam::currenProcess = 0;
        te_ = std::make_unique<testing_support::TestEngine>(content_.path());
        // The templates use the drawing module's renderers; the app may not have installed it.
        if (!eng::DrawSystem::of(e())) eng::installDrawing(e());
        if (o.storedTutorial >= 0) e().prefs().setInt(DataParam::TUTORIAL, o.storedTutorial);
        e().settings().headlessFrameTime = 1.0f / o.fps;
    }

    eng::Engine& e() { return **te_; }
    float dt() const { return 1.0f / opt_.fps; }

    // Loads the play scene and runs until the map and the hero are in place.
    void start(const std::string& scene = "PinPlay") {
        ASSERT_TRUE(e().loadSceneNow(scene));
        ASSERT_TRUE(runUntil([] { return GameController::Instance && GameController::Instance->objPlayer; }, 1.0f))
            << "map or hero did not load";
        frames(1);  // the map's start hooks run on the frame after it was made
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) e().frame(dt());
    }
    void seconds(float s) { frames(static_cast<int>(s * opt_.fps + 0.5f)); }
    // Runs frames until pred holds (checked after each frame); false after `limit` seconds.
    bool runUntil(const std::function<bool()>& pred, float limit) {
        int n = static_cast<int>(limit * opt_.fps + 0.5f);
        for (int i = 0; i < n; ++i) {
            e().frame(dt());
            if (pred()) return true;
        }
        return false;
    }

    eng::GameObject* obj(const std::string& name) {
        eng::GameObject* o = nullptr;
        e().forEachRoot([&](eng::GameObject& r) {
            r.forEachInSubtree([&](eng::GameObject& x) {
                if (!o && x.name == name) o = &x;
            });
        });
        return o;
    }
    KeyControl* key(const std::string& name) {
        eng::GameObject* o = obj(name);
        return o ? o->getComponent<KeyControl>() : nullptr;
    }
    HeroController* hero() {
        auto* gc = GameController::Instance;
        return gc && gc->objPlayer ? gc->objPlayer->getComponent<HeroController>() : nullptr;
    }

    // ---- the pointer, in world units through the main camera
    eng::Vec2 screenOf(eng::Vec2 world) { return eng::Camera::main()->worldToScreen(world); }
    eng::Input& input() { return *e().module<eng::Input>(); }
    void press(eng::Vec2 w) {
        input().pointerDown(screenOf(w).x, screenOf(w).y);
        frames(1);
    }
    void move(eng::Vec2 w) {
        input().pointerMove(screenOf(w).x, screenOf(w).y);
        frames(1);
    }
    void release(eng::Vec2 w) {
        input().pointerUp(screenOf(w).x, screenOf(w).y);
        frames(1);
    }
    // Press, a few frames of travel, release.
    void swipe(eng::Vec2 from, eng::Vec2 to, int steps = 4) {
        press(from);
        for (int i = 1; i <= steps; ++i) move(from + (to - from) * (static_cast<float>(i) / steps));
        release(to);
    }
    void tap(eng::Vec2 w) {
        press(w);
        release(w);
    }

private:
    Options opt_;
    testing_support::TempDir content_;
    std::unique_ptr<testing_support::TestEngine> te_;
};

inline std::string stateOf(eng::GameObject* o) {
    auto* a = o ? o->getComponent<eng::Animator>() : nullptr;
    return a ? a->currentStateName() : "";
}
inline eng::Vec2 pos(eng::GameObject* o) { return o->transform().position().xy(); }

}  // namespace pin_play
