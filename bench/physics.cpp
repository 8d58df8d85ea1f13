// Physics cost: our layer against bare Box2D on the game's own water, a whole headless frame,
// how the comparison grows with the number of particles, and whether 4,000 stirred particles
// stay in a closed box of thin walls (escapes counted, steps timed).
//
// Like with like: both worlds hold the same tank and particles as the game's water makes them
// (friction 0, linear damping 0.1, fixed rotation, density 1), both hear begins only (our
// particles carry a component that overrides the begin hook alone; the bare world has a
// listener that counts begins), both step at the game's 0.02 s with 8 and 3 iterations, and the
// bare world sweeps exactly on the steps ours chose to. The two are stepped in turn, step by
// step, so that both see the same machine; each comparison is made afresh at least five times
// and reported as the median ratio with its spread (lowest and highest), the machine being
// shared. Touching pairs are counted the same way on both sides. Making the particles is compared
// the same way.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/circle_collider.h"
#include "engine/physics/edge_collider.h"
#include "engine/physics/fluid_emitter.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kRadius = 0.06f;  // a water particle, in game units
constexpr float kMetres = 4.0f;   // the module's metres per unit, mirrored for the bare world
constexpr float kStep = 0.02f;
constexpr int kWarmUp = 100;  // steps before timing: the first splash settles
constexpr int kSamples = 400;
// The comparison times fewer steps of the larger scenes (at least 100 each, 400 up to 1,000
// particles), so that the Growth rows end in a few minutes.
int comparedSteps(int n) { return std::clamp(400000 / std::max(n, 1), 100, kSamples); }
constexpr int kRepeats = 5;        // fresh scenes per comparison
constexpr float kFriction = 0.0f;  // the game's water
constexpr float kDamping = 0.1f;

double p99(const std::vector<double>& v) {
    std::vector<double> s = v;
    std::sort(s.begin(), s.end());
    return s[std::min(s.size() - 1, static_cast<size_t>(std::ceil(0.99 * static_cast<double>(s.size()))) - 1)];
}

// A particle with a component of its own, as the game's water carries.
class Droplet : public eng::Component {
public:
    int touches = 0;
    void onContactBegin(const eng::Contact&) override { ++touches; }
};

// Tank size and particle layout for n particles (shared by both worlds).
struct Layout {
    int cols;
    float width, height;
    eng::Vec2 at(int i) const {
        const float sp = 2.0f * kRadius * 1.02f;
        const int c = i % cols, r = i / cols;
        // A small stagger per row so columns do not stand perfectly.
        return {-width * 0.5f + kRadius + sp * static_cast<float>(c) + (r % 2 ? kRadius * 0.3f : 0.0f),
                kRadius + 0.01f + sp * static_cast<float>(r)};
    }
    explicit Layout(int n) {
        cols = std::max(8, static_cast<int>(std::sqrt(static_cast<float>(n)) * 0.8f));
        width = static_cast<float>(cols) * 2.0f * kRadius * 1.02f + 2.0f * kRadius;
        height = static_cast<float>(n / cols + 2) * 2.0f * kRadius * 1.02f + 1.0f;
    }
};

// ---- our layer ---------------------------------------------------------------------------

// One particle of the game's water in our layer: a body, a circle and, with `droplets`, the
// begin-only component; and the same particle in bare Box2D.
eng::GameObject* makeDrop(eng::Engine& en, eng::Vec2 pos, eng::GameObject* parent, bool droplets) {
    eng::GameObject* p = en.createObject("Drop", parent);
    p->transform().setPosition({pos, 0});
    eng::BodyDef d;
    d.fixedRotation = true;
    d.linearDamping = kDamping;
    d.canSleep = false;  // keep every particle awake: the worst case
    p->addComponent<eng::RigidBody>(d);
    eng::ColliderDef cd;
    cd.friction = kFriction;
    p->addComponent<eng::CircleCollider>(kRadius, cd);
    if (droplets) p->addComponent<Droplet>();
    return p;
}

void makeBareDrop(b2World& world, eng::Vec2 pos) {
    b2BodyDef d;
    d.type = b2_dynamicBody;
    d.fixedRotation = true;
    d.linearDamping = kDamping;
    d.angularDamping = 0.05f;  // our bodies' default
    d.allowSleep = false;
    d.position = {pos.x * kMetres, pos.y * kMetres};
    b2Body* b = world.CreateBody(&d);
    b2CircleShape c;
    c.m_radius = kRadius * kMetres;
    b2FixtureDef fd;
    fd.shape = &c;
    fd.friction = kFriction;
    fd.density = 1;
    b->CreateFixture(&fd);
}

struct OurScene {
    std::filesystem::path dir;
    std::unique_ptr<eng::Engine> engine;
    eng::PhysicsWorld* world = nullptr;
    eng::FluidEmitter* emitter = nullptr;

    OurScene(int n, bool droplets, int extraObjects) {
        dir = std::filesystem::temp_directory_path() /
              ("pinfold-bench-" + std::to_string(n) + "-" + std::to_string(droplets));
        std::filesystem::create_directories(dir);
        eng::EngineConfig cfg;
        cfg.contentDir = dir;  // no content: default physics settings
        cfg.dataDir = dir;
        engine = std::make_unique<eng::Engine>(cfg);
        world = &eng::installPhysics(*engine);
        Layout l(n);
        eng::GameObject* tank = engine->createObject("Tank");
        tank->addComponent<eng::EdgeCollider>(std::vector<eng::Vec2>{
            {-l.width / 2, l.height}, {-l.width / 2, 0}, {l.width / 2, 0}, {l.width / 2, l.height}});
        eng::GameObject* e = engine->createObject("Water");
        emitter = e->addComponent<eng::FluidEmitter>();
        emitter->fillOnStart = false;
        emitter->setFactory([droplets](eng::Engine& en, eng::Vec2 pos, eng::GameObject* parent) {
            return makeDrop(en, pos, parent, droplets);
        });
        for (int i = 0; i < n; ++i) emitter->spawn(l.at(i));
        addOthers(extraObjects, l);
        world->sync();
    }

    // Pins, stones, a hero, walls and triggers, each with the hooks game code uses.
    void addOthers(int count, const Layout& l);

    ~OurScene() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

class Ticker : public eng::Component {
public:
    float t = 0;
    void onUpdate() override { t += eng::deltaTime(); }
    void onContactBegin(const eng::Contact&) override { t += 1; }
    void onContactStay(const eng::Contact&) override { t += 0.001f; }
    void onOverlapBegin(eng::Collider&) override { t += 2; }
};

// A pin the game slides out through its transform.
class SlidingPin : public eng::Component {
public:
    float speed = 0.5f;
    void onUpdate() override { transform().translate({speed * eng::deltaTime(), 0, 0}); }
};

void OurScene::addOthers(int count, const Layout& l) {
    for (int i = 0; i < count; ++i) {
        eng::GameObject* o = engine->createObject("Other" + std::to_string(i));
        o->addComponent<Ticker>();
        const float x = -l.width / 2 + l.width * static_cast<float>(i % 10) / 10.0f;
        switch (i % 5) {
            case 0:  // a pin above the water, sliding
                o->transform().setPosition({x, l.height - 0.6f, 0});
                o->addComponent<eng::BoxCollider>(eng::Vec2{0.8f, 0.1f});
                o->addComponent<SlidingPin>();
                break;
            case 1: {  // a stone resting on the pin
                o->transform().setPosition({x, l.height - 0.3f, 0});
                o->addComponent<eng::RigidBody>();
                o->addComponent<eng::CircleCollider>(0.15f);
                break;
            }
            case 2:  // a trigger zone
                o->transform().setPosition({x, l.height * 0.3f, 0});
                o->addComponent<eng::BoxCollider>(eng::Vec2{0.5f, 0.5f}, eng::ColliderDef{{}, true});
                break;
            case 3:  // a wall piece outside the tank
                o->transform().setPosition({l.width + static_cast<float>(i), 0, 0});
                o->addComponent<eng::BoxCollider>(eng::Vec2{0.5f, 2});
                break;
            default:  // an object with no collider at all (HUD, controllers)
                break;
        }
    }
}

// ---- bare Box2D with the same bodies -------------------------------------------------------

// Counts begins, as our particles' begin-only component does; bookkeeping only.
struct BeginCounter : b2ContactListener {
    long long begins = 0;
    void BeginContact(b2Contact*) override { ++begins; }
};

struct BareScene {
    b2World world{b2Vec2(0, -9.81f * kMetres)};
    BeginCounter listener;
    explicit BareScene(int n) {
        world.SetContactListener(&listener);
        Layout l(n);
        b2BodyDef sd;
        b2Body* tank = world.CreateBody(&sd);
        const b2Vec2 pts[4] = {{-l.width / 2 * kMetres, l.height * kMetres},
                               {-l.width / 2 * kMetres, 0},
                               {l.width / 2 * kMetres, 0},
                               {l.width / 2 * kMetres, l.height * kMetres}};
        for (int i = 0; i < 3; ++i) {
            b2EdgeShape e;
            e.SetTwoSided(pts[i], pts[i + 1]);
            b2FixtureDef fd;
            fd.shape = &e;
            fd.friction = 0.4f;
            tank->CreateFixture(&fd);
        }
        for (int i = 0; i < n; ++i) makeBareDrop(world, l.at(i));
    }
};

template <class F>
void timeSteps(benchmark::State& state, F&& step) {
    for (int i = 0; i < kWarmUp; ++i) step();
    std::vector<double> samples;
    samples.reserve(kSamples);
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            auto t0 = Clock::now();
            step();
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        }
    }
    std::vector<double> s = samples;
    std::nth_element(s.begin(), s.begin() + static_cast<long>(s.size() / 2), s.end());
    state.counters["median_us"] = s[s.size() / 2];
    state.counters["p99_us"] = p99(samples);
    state.counters["particles"] = static_cast<double>(state.range(0));
}

void BM_StepOursWithDroplets(benchmark::State& state) {
    eng::log::setLevel(eng::LogLevel::Warning);
    OurScene s(static_cast<int>(state.range(0)), true, 0);
    timeSteps(state, [&] { s.world->fixedStep(kStep); });
}

int touchingContacts(b2World& w) {
    int n = 0;
    for (b2Contact* c = w.GetContactList(); c; c = c->GetNext()) n += c->IsTouching();
    return n;
}

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

struct Comparison {
    double ours, bare;  // median step, microseconds
    int oursTouching, bareTouching, swept;
};

// One fresh pair of scenes, stepped in turn.
Comparison compareOnce(int n) {
    OurScene ours(n, true, 0);
    BareScene bare(n);
    auto stepBoth = [&](double* a, double* b, int& swept) {
        auto t0 = Clock::now();
        ours.world->fixedStep(kStep);
        auto t1 = Clock::now();
        // The same Box2D settings as our step chose, so the difference is our layer alone.
        bare.world.SetContinuousPhysics(ours.world->sweptLastStep());
        swept += ours.world->sweptLastStep();
        auto t2 = Clock::now();
        bare.world.Step(kStep, 8, 3);
        auto t3 = Clock::now();
        if (a) *a = std::chrono::duration<double, std::micro>(t1 - t0).count();
        if (b) *b = std::chrono::duration<double, std::micro>(t3 - t2).count();
    };
    int swept = 0;
    for (int i = 0; i < kWarmUp; ++i) stepBoth(nullptr, nullptr, swept);
    swept = 0;
    const int timed = comparedSteps(n);
    std::vector<double> a(static_cast<size_t>(timed)), b(static_cast<size_t>(timed));
    for (int i = 0; i < timed; ++i) stepBoth(&a[static_cast<size_t>(i)], &b[static_cast<size_t>(i)], swept);
    return {median(a), median(b), ours.world->touchingPairCount(), touchingContacts(bare.world), swept};
}

// The ratio of our step to the bare one over kRepeats fresh scenes: median, lowest, highest.
void BM_OursVsBare(benchmark::State& state) {
    eng::log::setLevel(eng::LogLevel::Warning);
    const int n = static_cast<int>(state.range(0));
    std::vector<double> ratios, ours, bare;
    Comparison last{};
    for (auto _ : state) {
        for (int r = 0; r < kRepeats; ++r) {
            last = compareOnce(n);
            ratios.push_back(last.ours / last.bare);
            ours.push_back(last.ours);
            bare.push_back(last.bare);
        }
    }
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
    state.counters["ours_us"] = median(ours);
    state.counters["bare_us"] = median(bare);
    state.counters["ours_touching"] = last.oursTouching;
    state.counters["bare_touching"] = last.bareTouching;
    state.counters["swept_steps"] = last.swept;
    state.counters["repeats"] = static_cast<double>(ratios.size());
    state.counters["timed_steps"] = comparedSteps(n);
}

// A whole headless frame at 60 fps: steps due, notices, start hooks, ticks; nothing drawn.
void BM_Frame(benchmark::State& state) {
    eng::log::setLevel(eng::LogLevel::Warning);
    OurScene s(static_cast<int>(state.range(0)), true, 50);
    int swept = 0;
    timeSteps(state, [&] {
        s.engine->frame(1.0f / 60.0f);
        swept += s.engine->time().fixedStepsThisFrame > 0 && s.world->sweptLastStep();
    });
    state.counters["swept_frames"] = swept;
}

// ---- making particles: what a map's arrival and its water's first frame pay -------------------

// n particles of the game's water made through our layer (an object each with a body, a circle and
// a begin-only component, then the bodies made at the frame's end) against the same bodies and
// circles made in bare Box2D, in turn, kRepeats times; microseconds per particle.
// What the two making comparisons share: kRepeats fresh engines, ours timed by `makeOurs`
// (microseconds for n particles; below 0 when it failed and said so), then the same bodies in
// bare Box2D; reported per particle as medians, with the ratio's spread.
template <class MakeOurs>
void compareMaking(benchmark::State& state, const std::filesystem::path& dir, int repeats, MakeOurs makeOurs) {
    eng::log::setLevel(eng::LogLevel::Warning);
    const int n = static_cast<int>(state.range(0));
    const Layout l(n);
    std::vector<double> ours, bare, ratios;
    for (auto _ : state) {
        for (int r = 0; r < repeats; ++r) {
            eng::EngineConfig cfg;
            cfg.contentDir = dir;
            cfg.dataDir = dir;
            auto engine = std::make_unique<eng::Engine>(cfg);
            eng::PhysicsWorld& world = eng::installPhysics(*engine);
            world.sync();
            const double oursUs = makeOurs(*engine, world, l, n);
            if (oursUs < 0) return;
            b2World w(b2Vec2(0, -9.81f * kMetres));
            auto t0 = Clock::now();
            for (int i = 0; i < n; ++i) makeBareDrop(w, l.at(i));
            auto t1 = Clock::now();
            ours.push_back(oursUs / n);
            bare.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count() / n);
            ratios.push_back(ours.back() / bare.back());
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.counters["ours_us_each"] = median(ours);
    state.counters["bare_us_each"] = median(bare);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_lo"] = *std::min_element(ratios.begin(), ratios.end());
    state.counters["ratio_hi"] = *std::max_element(ratios.begin(), ratios.end());
}

void BM_MakeOursVsBare(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pinfold-bench-make";
    std::filesystem::create_directories(dir);
    compareMaking(state, dir, kRepeats, [](eng::Engine& engine, eng::PhysicsWorld& world, const Layout& l, int n) {
        auto t0 = Clock::now();
        for (int i = 0; i < n; ++i) makeDrop(engine, l.at(i), nullptr, true);
        world.sync();
        return std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    });
}

// n particles of the game's water as a map's first frame makes them: each built from its template
// ahead of time, as the worker does, then attached to the scene and its body made at the frame's
// end (the part the main thread pays), against the same bodies made in bare Box2D, in turn,
// 4 x kRepeats times (the sums are short); microseconds per particle.
void BM_AttachBuiltVsBare(benchmark::State& state) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pinfold-bench-attach";
    std::filesystem::create_directories(dir / "Prefab");
    {
        std::ofstream f(dir / "Prefab" / "Drop.json");
        f << R"({"name": "Drop", "layer": 4, "components": [
              {"type": "RigidBody", "bodyType": "Dynamic", "fixedRotation": true, "linearDamping": 0.1},
              {"type": "CircleCollider", "radius": 0.06, "friction": 0, "density": 1}]})";
    }
    compareMaking(
        state, dir, kRepeats * 4, [&state](eng::Engine& engine, eng::PhysicsWorld& world, const Layout& l, int n) {
            eng::GameObject* holder = engine.createObject("Water");
            world.sync();
            std::vector<eng::BuiltTrees> built;
            std::shared_ptr<const eng::Asset> from;
            engine.resources().load("Prefab/Drop");
            for (int i = 0; i < n; ++i) {
                built.push_back(engine.resources().buildAhead("Prefab/Drop", from));
                if (!built.back().ok() || built.back().trees.size() != 1) {
                    state.SkipWithError("the particle's template did not build");
                    return -1.0;
                }
                built.back().prepare();
            }
            auto t0 = Clock::now();
            for (int i = 0; i < n; ++i) {
                eng::GameObject* p = engine.attach(std::move(built[static_cast<size_t>(i)].trees.front()), holder);
                p->transform().setPosition({l.at(i), 0});
            }
            world.sync();
            const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
            for (auto& c : holder->children())
                if (!c->getComponent<eng::RigidBody>()->inPhysics()) {
                    state.SkipWithError("a particle got no body");
                    return -1.0;
                }
            return us;
        });
}

// ---- watertight: a closed box of thin walls, stirred hard ------------------------------------

// n particles of the game's water dropped into a closed box of thin walls (a line loop, or
// four boxes 0.02 thick) with random speeds of up to `stir` units/s, as a splash makes them.
// Escapes are particles whose centre ends past a wall's middle; the step's median and p99 are
// timed over the whole run, splash and settling alike.
void BM_Watertight(benchmark::State& state) {
    eng::log::setLevel(eng::LogLevel::Warning);
    const int n = static_cast<int>(state.range(0));
    const bool boxes = state.range(1) != 0;
    constexpr float kStir = 5.0f;
    constexpr int kSteps = 500;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pinfold-bench-watertight";
    std::filesystem::create_directories(dir);
    long long escaped = 0, kept = 0;
    std::vector<double> samples;
    for (auto _ : state) {
        eng::EngineConfig cfg;
        cfg.contentDir = dir;
        cfg.dataDir = dir;
        auto engine = std::make_unique<eng::Engine>(cfg);
        eng::PhysicsWorld& world = eng::installPhysics(*engine);
        const float sp = 2.0f * kRadius * 1.02f;
        const int cols = 48;
        const float hw = 0.5f * (static_cast<float>(cols) * sp + kRadius);
        const float hh = 0.5f * static_cast<float>(n / cols + 2) * sp + 2.0f;
        if (boxes) {
            auto wall = [&](eng::Vec2 at, eng::Vec2 size) {
                eng::GameObject* o = engine->createObject("Wall");
                o->transform().setPosition({at, 0});
                o->addComponent<eng::BoxCollider>(size);
            };
            wall({0, -hh}, {2 * hw, 0.02f});
            wall({0, hh}, {2 * hw, 0.02f});
            wall({-hw, 0}, {0.02f, 2 * hh});
            wall({hw, 0}, {0.02f, 2 * hh});
        } else {
            engine->createObject("Box")->addComponent<eng::EdgeCollider>(
                std::vector<eng::Vec2>{{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}, {-hw, -hh}});
        }
        std::uint32_t seed = 12345;
        auto random = [&seed] {  // -1..1, the same run every time
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 23) - 1.0f;
        };
        std::vector<eng::GameObject*> drops;
        for (int i = 0; i < n; ++i) {
            eng::GameObject* p = engine->createObject("Drop");
            const int c = i % cols, r = i / cols;
            p->transform().setPosition(
                {-hw + kRadius + 0.01f + sp * static_cast<float>(c) + (r % 2 ? kRadius * 0.3f : 0.0f),
                 -hh + 1.0f + sp * static_cast<float>(r), 0});
            eng::BodyDef d;
            d.fixedRotation = true;
            d.linearDamping = kDamping;
            d.initialVelocity = {kStir * random(), kStir * random()};
            p->addComponent<eng::RigidBody>(d);
            eng::ColliderDef cd;
            cd.friction = kFriction;
            p->addComponent<eng::CircleCollider>(kRadius, cd);
            p->addComponent<Droplet>();
            drops.push_back(p);
        }
        world.sync();
        std::vector<char> out(drops.size(), 0);
        for (int s = 0; s < kSteps; ++s) {
            auto t0 = Clock::now();
            world.fixedStep(kStep);
            samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
            kept += world.keptInsideLastStep();
            for (size_t i = 0; i < drops.size(); ++i) {
                if (out[i]) continue;
                const eng::Vec3 q = drops[i]->transform().position();
                if (std::fabs(q.x) >= hw || std::fabs(q.y) >= hh) {
                    out[i] = 1;
                    ++escaped;
                }
            }
        }
        engine.reset();
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.counters["escaped"] = static_cast<double>(escaped);
    state.counters["kept_inside"] = static_cast<double>(kept);
    state.counters["median_us"] = median(samples);
    state.counters["p99_us"] = p99(samples);
    state.counters["particles"] = n;
}

}  // namespace

BENCHMARK(BM_OursVsBare)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StepOursWithDroplets)->Arg(1000)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame)->Arg(1000)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OursVsBare)
    ->Name("Growth/OursVsBare")
    ->Arg(250)
    ->Arg(500)
    ->Arg(2000)
    ->Arg(4000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeOursVsBare)->Arg(30)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachBuiltVsBare)->Arg(33)->Arg(150)->Iterations(1)->Unit(benchmark::kMillisecond);
// Walls as a line loop (0) and as thin boxes (1).
BENCHMARK(BM_Watertight)
    ->ArgNames({"particles", "boxes"})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
