// Drawing cost: one frame of a map with 800 liquid particles (water over lava beside it, walls,
// pins, goals, characters and the HUD) into a 720 x 1280 off-screen surface, after the liquids
// have settled. Each repetition draws once; the counters give the median and the 99th percentile
// over the samples. Cases: the frame as the game draws it (bands on up to four threads), on one
// thread, and without the liquids.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/app.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/draw_system.h"
#include "engine/render/liquid_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kSamples = 300;

double percentile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, i > 0 ? i - 1 : 0)];
}

struct Scene {
    std::unique_ptr<eng::Engine> engine;
    eng::DrawSystem* draw = nullptr;
    int particles = 0;
    Scene() {
        eng::log::setLevel(eng::LogLevel::Error);
        app::Options opt;
        opt.headless = true;
        opt.contentDir =
            (std::filesystem::path(PINFOLD_BENCH_DIR) / ".." / "tests" / "engine" / "render" / "data").string();
        opt.dataDir = (std::filesystem::temp_directory_path() / "pinfold-bench-render").string();
        engine = app::makeEngine(opt);
        engine->loadSceneNow("Showcase");
        engine->runSeconds(2.0f);  // the pools settle
        draw = eng::DrawSystem::of(*engine);
        draw->setSurfaceSize(720, 1280);
        engine->forEachRoot([&](eng::GameObject& r) {
            particles += static_cast<int>(r.getComponentsInChildren<eng::LiquidRenderer>().size());
        });
    }
};

Scene& scene() {
    static Scene s;
    return s;
}

void BM_DrawFrame800Particles(benchmark::State& state) {
    Scene& s = scene();
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.draw->drawNow();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        benchmark::DoNotOptimize(s.draw->surface().data());
    }
    state.counters["particles"] = s.particles;
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
    state.counters["commands"] = s.draw->lastCommandCount();
}
BENCHMARK(BM_DrawFrame800Particles)->Iterations(kSamples)->Unit(benchmark::kMillisecond);

// The same frame drawn by one thread alone.
void BM_DrawFrame800ParticlesOneThread(benchmark::State& state) {
    Scene& s = scene();
    s.draw->setDrawThreads(1);
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.draw->drawNow();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    s.draw->setDrawThreads(eng::gfx::DrawList::defaultThreads());
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_DrawFrame800ParticlesOneThread)->Iterations(kSamples)->Unit(benchmark::kMillisecond);

// The same frame with the liquids hidden: what the rest of the picture costs.
void BM_DrawFrameWithoutLiquids(benchmark::State& state) {
    Scene& s = scene();
    std::vector<eng::LiquidRenderer*> all;
    s.engine->forEachRoot([&](eng::GameObject& r) {
        for (auto* l : r.getComponentsInChildren<eng::LiquidRenderer>()) all.push_back(l);
    });
    for (auto* l : all) l->visible = false;
    std::vector<double> ms;
    for (auto _ : state) {
        auto t0 = Clock::now();
        s.draw->drawNow();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    for (auto* l : all) l->visible = true;
    state.counters["median_ms"] = percentile(ms, 0.5);
    state.counters["p99_ms"] = percentile(ms, 0.99);
}
BENCHMARK(BM_DrawFrameWithoutLiquids)->Iterations(kSamples)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
