// Water meeting lava at scale: 400 water and 400 lava particles from the game's own templates
// meet in a tank, in the real frame loop with the object pool, the burst's timed switch-off
// and the sound. Two layouts:
//   - Front: the water rests on a pin above the lava; the pin is pulled and the water falls on
//     the whole lava surface at once.
//   - Mixed: the particles start interleaved, so hundreds of pairs touch in the first step.
// Figures per case: the worst and the median frame while they meet, the pool's size
// afterwards, and the heap allocations per frame, counted by this binary's operator new,
// before and after the meeting is over.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include "app/app.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "level/ObjectPooler.h"

// ---- a counting allocator for the whole binary ----------------------------------------------

namespace {
std::atomic<long long> g_allocs{0};
std::atomic<long long> g_bytes{0};

void* counted(std::size_t n) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* countedAligned(std::size_t n, std::align_val_t a) {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    g_bytes.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    const auto al = static_cast<std::size_t>(a);
    if (void* p = std::aligned_alloc(al, (n + al - 1) / al * al)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t n) { return counted(n); }
void* operator new[](std::size_t n) { return counted(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void* operator new[](std::size_t n, std::align_val_t a) { return countedAligned(n, a); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 60.0f;
constexpr int kParticles = 400;
constexpr float kRadius = 0.06f;  // the templates' particle radius
constexpr float kTankWidth = 2.6f;
constexpr int kQuietFrames = 90;   // no particle turned for this long: the meeting is over
constexpr int kAfterFrames = 600;  // frames counted once it is over (10 s)

enum class Layout { Front, Mixed };

struct Tank {
    std::filesystem::path data;
    std::unique_ptr<eng::Engine> engine;
    eng::FluidEmitter* water = nullptr;
    eng::FluidEmitter* lava = nullptr;
    eng::GameObject* pin = nullptr;

    eng::GameObject* box(const char* name, const char* layer, eng::Vec2 c, eng::Vec2 size, bool kinematic = false) {
        eng::GameObject* o = engine->createObject(name);
        o->layer = engine->layers().byName(layer);
        o->transform().setPosition({c, 0});
        eng::BodyDef d;
        d.bodyType = kinematic ? eng::BodyType::Kinematic : eng::BodyType::Static;
        o->addComponent<eng::RigidBody>(d);
        o->addComponent<eng::BoxCollider>(size);
        return o;
    }
    eng::FluidEmitter* emitter(const char* templ) {
        eng::GameObject* o = engine->createObject(templ);
        auto* e = o->addComponent<eng::FluidEmitter>();
        e->particleTemplate = templ;
        e->fillOnStart = false;
        return e;
    }

    explicit Tank(Layout layout) {
        data = std::filesystem::temp_directory_path() /
               ("pinfold-bench-materials-" + std::to_string(static_cast<int>(layout)));
        std::filesystem::create_directories(data);
        app::Options opt;
        opt.headless = true;
        opt.contentDir = PINFOLD_CONTENT_DIR;
        opt.dataDir = data.string();
        engine = app::makeEngine(opt);
        engine->resources().instantiate("Prefab/Services");
        eng::GameObject* poolObj = engine->createObject("Pool");
        auto* pool = poolObj->addComponent<ObjectPooler>();
        pool->itemsToPool = {{800, "Prefab/Stone", true}, {800, "Prefab/ParticleStone", true}};

        box("Floor", "Ground", {0, -0.25f}, {kTankWidth + 0.4f, 0.5f});
        box("WallL", "WallBorder", {-kTankWidth / 2 - 0.1f, 3}, {0.2f, 6});
        box("WallR", "WallBorder", {kTankWidth / 2 + 0.1f, 3}, {0.2f, 6});
        water = emitter("Prefab/WaterParticle");
        lava = emitter("Prefab/LavaParticle");

        const float sp = 2 * kRadius * 1.02f;
        const int cols = static_cast<int>(kTankWidth / sp);
        const float x0 = -kTankWidth / 2 + kRadius + 0.005f;
        if (layout == Layout::Front) {
            const int rows = (kParticles + cols - 1) / cols;
            const float lavaTop = sp * static_cast<float>(rows);
            for (int i = 0; i < kParticles; ++i)
                lava->spawn({x0 + sp * static_cast<float>(i % cols), kRadius + sp * static_cast<float>(i / cols)});
            pin = box("Pin", "Pin", {0, lavaTop + 0.1f}, {kTankWidth, 0.1f}, true);
            for (int i = 0; i < kParticles; ++i)
                water->spawn({x0 + sp * static_cast<float>(i % cols),
                              lavaTop + 0.15f + kRadius + sp * static_cast<float>(i / cols)});
        } else {
            for (int i = 0; i < 2 * kParticles; ++i) {
                const int c = i % cols, r = i / cols;
                const eng::Vec2 at{x0 + sp * static_cast<float>(c), kRadius + sp * static_cast<float>(r)};
                ((c + r) % 2 ? lava : water)->spawn(at);
            }
        }
        // Let the start hooks run and the liquids settle (the mixed one is already meeting).
        if (layout == Layout::Front) engine->runSeconds(1.0f);
    }
    ~Tank() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(data, ec);
    }

    int turned() const {
        int n = 0;
        for (auto* e : {water, lava})
            for (eng::GameObject* p : e->particles()) n += p->activeSelf() ? 0 : 1;
        return n;
    }
};

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5))];
}

void BM_Meeting(benchmark::State& state, Layout layout) {
    eng::log::setLevel(eng::LogLevel::Warning);
    for (auto _ : state) {
        Tank tank(layout);
        if (tank.pin) tank.pin->setActive(false);

        // While they meet: from the release until no particle has turned for kQuietFrames.
        // Reserved up front so that the measuring itself allocates nothing inside a frame's count.
        std::vector<double> meetMs;
        meetMs.reserve(3600);
        long long meetAllocs = 0;
        int quiet = 0, last = tank.turned();
        const int firstTurned = last;
        while (quiet < kQuietFrames && meetMs.size() < 3600) {
            const long long a0 = g_allocs.load();
            const auto t0 = Clock::now();
            tank.engine->frame(kFrame);
            meetMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            meetAllocs += g_allocs.load() - a0;
            const int now = tank.turned();
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        meetMs.resize(meetMs.size() - static_cast<size_t>(quiet));  // the quiet tail is not part of it

        // Over: the bursts have switched themselves off; every frame from now on should reuse
        // what the pool and the emitters already hold.
        long long afterAllocs = 0, worstAfter = 0, framesAllocating = 0;
        std::vector<double> afterMs;
        afterMs.reserve(kAfterFrames);
        for (int i = 0; i < kAfterFrames; ++i) {
            const long long a0 = g_allocs.load();
            const auto t0 = Clock::now();
            tank.engine->frame(kFrame);
            afterMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            const long long d = g_allocs.load() - a0;
            afterAllocs += d;
            worstAfter = std::max(worstAfter, d);
            framesAllocating += d > 0 ? 1 : 0;
        }

        int stones = 0, bursts = 0, burstsInUse = 0;
        for (auto& ref : ObjectPooler::sharedInstance->pooledObjects)
            if (eng::GameObject* o = ref.get()) {
                if (o->tag == "Stone") ++stones;
                if (o->tag == "ParticleStone") {
                    ++bursts;
                    burstsInUse += o->activeInHierarchy() ? 1 : 0;
                }
            }
        state.counters["meet_frames"] = static_cast<double>(meetMs.size());
        state.counters["meet_worst_ms"] = meetMs.empty() ? 0 : *std::max_element(meetMs.begin(), meetMs.end());
        state.counters["meet_median_ms"] = percentile(meetMs, 0.5);
        state.counters["meet_allocs"] = static_cast<double>(meetAllocs);
        state.counters["turned"] = static_cast<double>(last - firstTurned);
        state.counters["pool_size"] = static_cast<double>(ObjectPooler::sharedInstance->pooledObjects.size());
        state.counters["pool_stones"] = stones;
        state.counters["pool_bursts"] = bursts;
        state.counters["bursts_in_use_after"] = burstsInUse;
        state.counters["after_median_ms"] = percentile(afterMs, 0.5);
        state.counters["after_allocs"] = static_cast<double>(afterAllocs);
        state.counters["after_worst_frame_allocs"] = static_cast<double>(worstAfter);
        state.counters["after_frames_allocating"] = static_cast<double>(framesAllocating);
    }
}

}  // namespace

BENCHMARK_CAPTURE(BM_Meeting, Front, Layout::Front)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Meeting, Mixed, Layout::Mixed)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
