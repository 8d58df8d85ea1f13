#include "app/app.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/desktop_capture.h"
#include "app/frame_stats.h"
#include "app/solution_player.h"
#include "data/PlayerRecord.h"
#include "engine/anim/animation_system.h"
#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/worker.h"
#include "engine/core/worker_wakes.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera_system.h"
#include "engine/render/draw_system.h"
#include "engine/ui/ui_system.h"
#include "game_registry.h"
#include "level/GameController.h"
#include "looks/looks.h"
#include "sdk/sdk.h"

namespace app {

std::string defaultContentDir() {
    if (const char* env = std::getenv("PINFOLD_CONTENT"); env && *env) return env;
#ifdef PINFOLD_CONTENT_DIR
    if (std::filesystem::exists(PINFOLD_CONTENT_DIR)) return PINFOLD_CONTENT_DIR;
#endif
    return "content";
}

std::unique_ptr<eng::Engine> makeEngine(const Options& opt, std::unique_ptr<eng::AudioBackend> audio) {
    registerGameComponents();
    eng::EngineConfig cfg;
    cfg.contentDir = opt.contentDir.empty() ? defaultContentDir() : opt.contentDir;
    cfg.dataDir = opt.dataDir;
    cfg.appName = "pinfold";
    cfg.seed = opt.seed;
    auto engine = std::make_unique<eng::Engine>(cfg);
    if (std::string err; !looks::install(cfg.contentDir, defaultContentDir(), err)) eng::log::error(err);
    // Physics first: its layer names must be known before any scene is built.
    eng::installPhysics(*engine);
    // Input first: the UI turns this frame's pointer into clicks after it.
    eng::installInput(*engine);
    eng::installUi(*engine);
    eng::installAnimation(*engine);
    eng::installAudio(*engine, std::move(audio));
    eng::installRender(*engine);
    eng::installDrawing(*engine);
    sdk::installServices(*engine, {opt.ads, opt.events, opt.seed});
    // Its thread is made here, before the first frame: the game builds objects ahead on it.
    eng::installBackgroundJobs(*engine);
    // Made with a scene's file while the loading panel shows: the services' settings (their
    // keys, read when they are made) and, for the play scene, the level's map and the hero.
    engine->setSceneNeeds([](const std::string& scene) {
        eng::Engine::SceneNeeds needs;
        needs.files = {"settings"};
        if (scene == "PlayGame") needs.instances = GameController::levelNeeds();
        return needs;
    });
    return engine;
}

bool startFirstScene(eng::Engine& engine, const Options& opt) {
    // A bad script is refused before anything runs, so a typo never plays half a scenario.
    std::optional<eng::InputScript> script;
    if (!opt.inputFile.empty()) {
        std::string err;
        script = eng::InputScript::load(opt.inputFile, err);
        if (!script) {
            std::fprintf(stderr, "pinfold: %s\n", err.c_str());
            return false;
        }
    }
    // The record is there before any scene, so a run that starts straight in a level plays the
    // stored level and saves what it loaded, not a blank record.
    PlayerRecord::boot(engine.prefs());
    if (!engine.loadSceneNow(opt.scene)) {
        std::fprintf(stderr, "pinfold: cannot load scene '%s'\n", opt.scene.c_str());
        return false;
    }
    if (script) engine.module<eng::Input>()->setScript(std::move(*script));
    return true;
}

int runHeadless(const Options& opt, const std::vector<FrameHook>& hooks) {
    if (opt.demo) {
        // The demo's lines are the results; the services' chatter would bury them.
        if (eng::log::level() < eng::LogLevel::Warning) eng::log::setLevel(eng::LogLevel::Warning);
        return runDemo(opt);
    }
    auto wallStart = std::chrono::steady_clock::now();
    auto engine = makeEngine(opt);
    // Sounds are made in the background from the start, before the scenes play them.
    if (auto* audio = engine->module<eng::AudioSystem>()) audio->preloadAll();
    if (!startFirstScene(*engine, opt)) return 2;
    long long maxFrames = opt.frames.value_or(-1);
    double maxSeconds = opt.seconds.value_or(-1);
    if (maxFrames < 0 && maxSeconds < 0 && hooks.empty()) maxFrames = 600;
    CaptureSchedule captures(opt);
    FrameTimes times;
    while (!engine->quitRequested()) {
        if (maxFrames >= 0 && engine->time().frameCount >= maxFrames) break;
        if (maxSeconds >= 0 && engine->time().time + 1e-9 >= maxSeconds) break;
        const long long n = engine->time().frameCount;
        {
            // The background workers woken in the frame start when it is over, as in a window.
            eng::WorkerWakes::Hold hold;
            const auto start = std::chrono::steady_clock::now();
            engine->frame(engine->settings().headlessFrameTime);
            times.add(n, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        for (auto& h : hooks) h(*engine);
        captures.afterFrame(*engine);
    }
    captures.atEnd(*engine);
    if (!engine->quitRequested()) engine->notifyQuit();
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    std::printf("pinfold: ran %lld frames (%.2f s of game time) in %.2f s; scene '%s', %d objects\n",
                engine->time().frameCount, engine->time().time, wall, engine->activeSceneName().c_str(),
                engine->liveObjectCount());
    if (opt.stats) std::printf("%s\n", times.line().c_str());
    return 0;
}

}  // namespace app
