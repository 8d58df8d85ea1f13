// One level played headless with its stored solution, as a player presses and swipes: the
// median and the worst of the per-frame update time, from the map's arrival to the result.
// "Drawn": every frame is also drawn at 540 x 960 as in a window, and the update is the frame's
// time less its drawing, which is what the browser build reports for the same level
// (bench/web_budget.mjs); the two medians compare the WebAssembly build's game logic with the
// native one. "Headless": nothing is drawn, as in the level checker.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "engine/core/log.h"
#include "engine/render/draw_system.h"

namespace {

void BM_LevelFrames(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
    const bool drawn = state.range(1) != 0;
    eng::log::setLevel(eng::LogLevel::Warning);
    std::string error;
    app::PlayerConfig cfg;
    auto info = app::inspectLevel(cfg, level, error);
    if (!info || info->solution.empty()) {
        state.SkipWithError(("level " + std::to_string(level) + " has no stored solution: " + error).c_str());
        return;
    }
    std::vector<double> ms;
    using Clock = std::chrono::steady_clock;
    Clock::time_point last;
    bool started = false;
    cfg.onFrame = [&](eng::Engine& engine) {
        eng::DrawSystem* draw = eng::DrawSystem::of(engine);
        if (drawn && draw && !draw->drawsEveryFrame()) {
            draw->setSurfaceSize(540, 960);
            draw->setDrawEveryFrame(true);
            started = false;
        }
        const auto now = Clock::now();
        double frame = std::chrono::duration<double, std::milli>(now - last).count();
        if (drawn && draw) frame -= draw->lastDrawMs();
        if (started) ms.push_back(std::max(0.0, frame));
        started = true;
        last = Clock::now();
    };
    app::PullPlan plan;
    plan.pins = info->solution;
    app::PlayResult result;
    for (auto _ : state) result = app::playLevel(cfg, level, plan);
    if (ms.empty()) {
        state.SkipWithError("no frames were played");
        return;
    }
    std::sort(ms.begin(), ms.end());
    state.counters["frames"] = static_cast<double>(ms.size());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["won"] = result.outcome == app::Outcome::Win ? 1 : 0;
}

}  // namespace

BENCHMARK(BM_LevelFrames)
    ->ArgNames({"level", "drawn"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({10, 0})
    ->Args({10, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
