// A long session in one process: menu, level played with its stored solution (or lost), home,
// over and over, as a player who never closes the game. Prints the heap in use and the
// resident size at the start (after a warm-up), along the way and at the end. Run on demand:
//
//   bench_soak [--cycles N] [--warmup W] [--every K] [--level L]
//
// Flat memory means the heap at the end is within a few KB of the start, whatever N is.
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/app.h"
#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "frontend/MenuController.h"
#include "level/GameController.h"
#include "level/LevelSolution.h"
#include "level/MapController.h"

namespace {

struct Memory {
    double heapKb;  // bytes handed out by malloc and not freed
    double rssKb;   // resident set
};

Memory measure() {
    malloc_trim(0);
    struct mallinfo2 mi = mallinfo2();
    long pages = 0, resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return {static_cast<double>(mi.uordblks) / 1024.0, static_cast<double>(resident * sysconf(_SC_PAGESIZE)) / 1024.0};
}

class Soak {
public:
    explicit Soak(const std::filesystem::path& dataDir) {
        opt_.headless = true;
        opt_.dataDir = dataDir.string();
        engine_ = app::makeEngine(opt_);
        ok_ = app::startFirstScene(*engine_, opt_);
    }
    bool ok() const { return ok_; }
    eng::Engine& e() { return *engine_; }
    double gameSeconds() const { return engine_->time().time; }

    bool runUntil(const std::function<bool()>& done, float seconds) {
        const double end = gameSeconds() + seconds;
        while (gameSeconds() < end) {
            frame();
            if (done()) return true;
        }
        return false;
    }
    void wait(float seconds) {
        runUntil([] { return false; }, seconds);
    }

    bool tap(const std::string& widget) {
        auto* ui = e().module<eng::UiSystem>();
        auto* in = e().module<eng::Input>();
        auto c = ui ? ui->widgetCenter(widget) : std::nullopt;
        if (!c || !in) return false;
        in->pointerDown(c->x, c->y);
        frame();
        in->pointerUp(c->x, c->y);
        frame();
        return true;
    }

    // Presses the pin where a press picks it and swipes the way it is pulled.
    bool swipe(const std::string& name) {
        eng::GameObject* pin = MapController::Instance ? MapController::Instance->gameObject().find(name) : nullptr;
        if (!pin) return false;
        std::optional<eng::Vec2> at;
        if (!runUntil([&] { return (at = app::pressPointOf(e(), *pin)).has_value(); }, 10)) return false;
        const eng::Vec2 dir = pin->tag == "KeyTop"      ? eng::Vec2{0, 1}
                              : pin->tag == "KeyBottom" ? eng::Vec2{0, -1}
                              : pin->tag == "KeyLeft"   ? eng::Vec2{-1, 0}
                                                        : eng::Vec2{1, 0};
        const eng::Vec2 from = eng::Camera::main(e())->worldToScreen(*at);
        auto* in = e().module<eng::Input>();
        in->pointerDown(from.x, from.y);
        frame();
        for (int i = 1; i <= 6; ++i) {
            const eng::Vec2 p = from + dir * (30.0f * static_cast<float>(i));
            in->pointerMove(p.x, p.y);
            frame();
        }
        in->pointerUp(from.x + dir.x * 200, from.y + dir.y * 200);
        frame();
        return true;
    }

    // Menu -> level -> result -> home. False when the session got stuck. `level` > 0 plays that
    // level every time (caches of content then stay as they are), else the player's next one.
    bool cycle(int level) {
        if (!runUntil([] { return MenuController::mc != nullptr; }, 10)) return false;
        wait(0.5f);
        if (level > 0) DataParam::currentlevel = level - 1;
        if (DataParam::healthcount < 1) MenuController::mc->VdPlusHeart();  // a heart video
        if (!tap("BtnPlay")) return false;
        if (!runUntil([] { return GameController::Instance && GameController::Instance->objPlayer; }, 10)) return false;
        wait(1.0f);
        auto* solution =
            MapController::Instance ? MapController::Instance->gameObject().getComponent<LevelSolution>() : nullptr;
        if (solution) {
            for (const auto& pin : solution->solution) {
                if (GameController::stateGame != GameController::StateGame::Begin) break;
                swipe(pin);
                wait(1.0f);
            }
        }
        runUntil([] { return GameController::stateGame != GameController::StateGame::Begin; }, 30);
        wait(3.0f);  // the result panel, its count-up
        if (GameController::Instance) GameController::Instance->BtnHome();
        return runUntil([&] { return e().activeSceneName() == "MainMenu"; }, 10);
    }

private:
    void frame() { engine_->frame(engine_->settings().headlessFrameTime); }
    app::Options opt_;
    std::unique_ptr<eng::Engine> engine_;
    bool ok_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    int cycles = 200, warmup = 10, every = 50, level = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&] { return i + 1 < argc ? std::atoi(argv[++i]) : 0; };
        if (a == "--cycles")
            cycles = next();
        else if (a == "--warmup")
            warmup = next();
        else if (a == "--every")
            every = next();
        else if (a == "--level")
            level = next();
        else {
            std::fprintf(stderr, "usage: bench_soak [--cycles N] [--warmup W] [--every K] [--level L]\n");
            return 2;
        }
    }
    eng::log::setLevel(eng::LogLevel::Error);
    const auto dir = std::filesystem::temp_directory_path() / ("soak-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    int failed = 0;
    {
        Soak s(dir);
        if (!s.ok()) return 3;
        for (int i = 0; i < warmup; ++i) failed += !s.cycle(level);
        const auto wall0 = std::chrono::steady_clock::now();
        const Memory start = measure();
        std::printf("start  (after %d warm-up cycles): heap %.0f KB, RSS %.0f KB\n", warmup, start.heapKb, start.rssKb);
        std::fflush(stdout);
        for (int i = 1; i <= cycles; ++i) {
            failed += !s.cycle(level);
            if (every > 0 && i % every == 0 && i < cycles) {
                const Memory m = measure();
                std::printf("cycle %5d: heap %.0f KB, RSS %.0f KB, level %d, %.0f s of play\n", i, m.heapKb, m.rssKb,
                            DataParam::levelNumber(), s.gameSeconds());
                std::fflush(stdout);
            }
        }
        const Memory end = measure();
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        std::printf("end    (after %d cycles, %.0f s of play, %.0f s wall): heap %.0f KB, RSS %.0f KB\n", cycles,
                    s.gameSeconds(), wall, end.heapKb, end.rssKb);
        std::printf("growth: heap %+.0f KB (%+.3f KB per cycle), RSS %+.0f KB; %d cycles got stuck\n",
                    end.heapKb - start.heapKb, (end.heapKb - start.heapKb) / cycles, end.rssKb - start.rssKb, failed);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return failed == 0 ? 0 : 1;
}
