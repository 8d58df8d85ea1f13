// One level played headless with its stored solution, as a player presses and swipes: the
// median and the worst of the per-frame update time (no drawing), from the map's arrival to the
// result. The browser build measures the same level the same way (bench/web_budget.mjs), so the
// two medians compare the WebAssembly build's game logic with the native one.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "engine/core/log.h"

namespace {

void BM_LevelFrames(benchmark::State& state) {
    const int level = static_cast<int>(state.range(0));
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
    cfg.onFrame = [&](eng::Engine&) {
        const auto now = Clock::now();
        if (started) ms.push_back(std::chrono::duration<double, std::milli>(now - last).count());
        started = true;
        last = now;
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

BENCHMARK(BM_LevelFrames)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
