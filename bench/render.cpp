// Drawing cost on 1, 2 and 4 threads: real game pictures (the menu, maps played by their stored
// solutions and caught at their heaviest pour) and the test showcase of 800 particles, drawn
// again and again into an off-screen surface. Prints per scene the median time per picture on
// each thread count, the speed-up and efficiency of 4 threads over 1, and where the 4-thread
// picture spends its time: recording the list (on the calling thread alone), playing it on one
// thread, and on four: the wall time of playing, the work of all threads together (against one
// thread's playing it shows what running side by side costs) and the busiest thread's share. A
// second table splits the playing into its parts, each summed over the threads: making the
// preparations (fills' edges and colours, liquids' fields), waiting for the last of them, bands.
//
//   bench_render [--levels 1,40,97,117] [--size 720x1280] [--repeats 7] [--draws 15] [--no-menu]
//                [--no-showcase] [--capture DIR] [--only 1|2|4] [--per-thread] [--play]
//
// --only draws on that thread count alone (to profile it); --per-thread prints, for every
// 4-thread picture, when each thread joined in after the caller began and how long it played.
// These tables draw one frozen frame again and again, every pixel of it each time (a picture that
// keeps unchanged pixels would keep them all there).
//
// --play instead plays each level by its stored solution with a picture every frame on one
// thread, as the browser build draws, once keeping the pixels that did not change and once playing
// every pixel, in turn --repeats times. It prints each way's median and slowest picture, the kept
// pictures' median recording time (the part before playing), the median share of pixels played,
// and whether every kept picture had the pixels of the same state drawn whole.
// Run it on quiet cores: `taskset -c 11-14 bench_render`. The one-thread pictures are drawn
// with the process narrowed to the first of its cores, the others with all of them; thread
// counts take turns within every repeat, so a disturbance on the machine spreads over all.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/solution_player.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/draw_system.h"
#include "engine/render/liquid_renderer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kThreadCounts[] = {1, 2, 4};
constexpr int kCounts = 3;

struct Args {
    std::vector<int> levels{1, 40, 97, 117};
    int width = 720, height = 1280;
    int repeats = 7;
    int draws = 15;
    bool menu = true, showcase = true;
    std::string captureDir;  ///< a PNG of every scene measured, when given
    int onlyThreads = 0;     ///< draw on this count alone (for a profiler), 0: all
    bool perThread = false;  ///< print every 4-thread picture's threads: when each joined, how long it played
    bool play = false;       ///< draw every frame of the levels' plays on one thread instead
};

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) * 0.5;
}

// Liquid particles shown, and of those the ones moving faster than a unit a second (pouring).
int liquidParticles(eng::Engine& e, int* moving = nullptr) {
    int n = 0, m = 0;
    e.forEachRoot([&](eng::GameObject& r) {
        for (auto* l : r.getComponentsInChildren<eng::LiquidRenderer>()) {
            if (!l->visible || !l->gameObject().activeInHierarchy()) continue;
            ++n;
            if (auto* body = l->getComponent<eng::RigidBody>(); body && body->velocity().sqrLength() > 1) ++m;
        }
    });
    if (moving) *moving = m;
    return n;
}

struct Result {
    std::string name;
    int particles = 0, commands = 0;
    double ms[kCounts] = {};
    double recordMs = 0, play1Ms = 0, playMs = 0, workMs = 0, busiestMs = 0;
    // The playing's parts, summed over the threads: preparations, waiting for the last of them, bands.
    double shared1 = 0, bands1 = 0, shared4 = 0, waited4 = 0, bands4 = 0;
};

// The process's cores (as taskset gave them) and the first of them alone. The browser build has
// one thread and no cores to choose.
#ifdef __EMSCRIPTEN__
struct Cores {
    void use(bool) const {}
    int count() const { return 1; }
};
#else
struct Cores {
    cpu_set_t all{}, first{};
    bool ok = false;
    Cores() {
        CPU_ZERO(&all);
        CPU_ZERO(&first);
        if (sched_getaffinity(0, sizeof all, &all) != 0) return;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &all)) {
                CPU_SET(c, &first);
                break;
            }
        ok = true;
    }
    // Threads started later inherit the calling thread's cores: the band workers start with the
    // first picture after a thread-count change, so they get what is set here.
    void use(bool one) const {
        if (ok) sched_setaffinity(0, sizeof(cpu_set_t), one ? &first : &all);
    }
    int count() const { return CPU_COUNT(&all); }
};
#endif

// Draws the engine's current state on every thread count in turn and keeps the figures.
Result measure(const std::string& name, eng::Engine& engine, const Args& a, const Cores& cores) {
    // The sounds are made on a thread of their own from the start: it would share the cores.
    eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(60));
    Result r;
    r.name = name;
    r.particles = liquidParticles(engine);
    eng::DrawSystem* draw = eng::DrawSystem::of(engine);
    draw->setSurfaceSize(a.width, a.height);
    draw->setKeepUnchangedPixels(false);
    std::vector<double> perRepeat[kCounts];
    std::vector<double> rec, play1, play, work, busiest;
    std::vector<double> shared1, bands1, shared4, waited4, bands4;
    for (int rep = -1; rep < a.repeats; ++rep) {
        for (int k = 0; k < kCounts; ++k) {
            // Each repeat starts with another count, so no count always follows the same one.
            const int ci = (k + std::max(rep, 0)) % kCounts;
            const int threads = kThreadCounts[ci];
            if (a.onlyThreads && threads != a.onlyThreads) continue;
            cores.use(threads == 1);
            draw->setDrawThreads(threads);
            draw->drawNow();  // takes up the new count (workers start) and warms the caches
            std::vector<double> ms;
            for (int d = 0; d < a.draws; ++d) {
                const auto t0 = Clock::now();
                draw->drawNow();
                ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
                const auto& t = draw->drawList().lastTimings();
                double sh = 0, wa = 0, bu = 0;
                for (size_t k = 0; k < t.busyMs.size(); ++k) {
                    sh += t.sharedMs[k];
                    wa += t.waitedMs[k];
                    bu += t.busyMs[k];
                }
                if (threads == 1) {
                    play1.push_back(t.playMs);
                    shared1.push_back(sh);
                    bands1.push_back(bu - sh - wa);
                }
                if (threads == 4) {
                    shared4.push_back(sh);
                    waited4.push_back(wa);
                    bands4.push_back(bu - sh - wa);
                }
                if (threads == 4) {
                    rec.push_back(draw->lastRecordMs());
                    play.push_back(t.playMs);
                    double mx = 0, sum = 0;
                    for (double b : t.busyMs) {
                        mx = std::max(mx, b);
                        sum += b;
                    }
                    busiest.push_back(mx);
                    work.push_back(sum);
                    if (a.perThread) {
                        for (size_t k = 0; k < t.busyMs.size(); ++k)
                            std::fprintf(stderr, " [%zu: +%.3f %.3f]", k, t.joinedMs[k], t.busyMs[k]);
                        std::fprintf(stderr, " play %.3f\n", t.playMs);
                    }
                }
            }
            if (rep >= 0) perRepeat[ci].push_back(median(ms));
        }
    }
    cores.use(false);
    if (!a.captureDir.empty()) {
        std::string file = name;
        std::replace(file.begin(), file.end(), ' ', '-');
        draw->surface().writePng(std::filesystem::path(a.captureDir) / (file + ".png"));
    }
    for (int k = 0; k < kCounts; ++k) r.ms[k] = median(perRepeat[k]);
    r.commands = draw->lastCommandCount();
    r.recordMs = median(rec);
    r.play1Ms = median(play1);
    r.playMs = median(play);
    r.workMs = median(work);
    r.busiestMs = median(busiest);
    r.shared1 = median(shared1);
    r.bands1 = median(bands1);
    r.shared4 = median(shared4);
    r.waited4 = median(waited4);
    r.bands4 = median(bands4);
    return r;
}

void print(const Result& r) {
    const double speedup = r.ms[2] > 0 ? r.ms[0] / r.ms[2] : 0;
    std::printf("%-18s %5d %5d  %6.3f %6.3f %6.3f  %5.2fx %4.0f%%  %6.3f  %6.3f  %6.3f %6.3f %6.3f\n", r.name.c_str(),
                r.particles, r.commands, r.ms[0], r.ms[1], r.ms[2], speedup, speedup / 4 * 100, r.recordMs, r.play1Ms,
                r.playMs, r.workMs, r.busiestMs);
    std::fflush(stdout);
}

void printParts(const Result& r) {
    std::printf("%-18s  %6.3f %6.3f   %6.3f %6.3f %6.3f  %5.2fx %5.2fx\n", r.name.c_str(), r.shared1, r.bands1,
                r.shared4, r.waited4, r.bands4, r.shared1 > 0 ? r.shared4 / r.shared1 : 0,
                r.bands1 > 0 ? r.bands4 / r.bands1 : 0);
}

// The level's stored solution as the plan of its pulls; false, with `error`, when it has none.
bool solutionPlan(app::PlayerConfig& cfg, int level, app::PullPlan& plan, std::string& error) {
    auto info = app::inspectLevel(cfg, level, error);
    if (!info) return false;
    if (info->solution.empty()) {
        error = "level " + std::to_string(level) + " has no stored solution";
        return false;
    }
    plan.pins = info->solution;
    return true;
}

// The level played by its stored solution twice: once to find the frame with the most liquid
// pouring after the map's arrival (plays are deterministic; without liquid: the frame 3 s in), once to draw it.
bool measureLevel(int level, const Args& a, const Cores& cores, Result& out, std::string& error) {
    app::PlayerConfig cfg;
    app::PullPlan plan;
    if (!solutionPlan(cfg, level, plan, error)) return false;
    long long bestFrame = -1, laterFrame = -1;
    int most = 0;
    cfg.onFrame = [&](eng::Engine& e) {
        // The map and its liquids arrive in the first second or two; the pours come after.
        if (e.time().time < 2.0) return;
        int moving = 0;
        liquidParticles(e, &moving);
        if (moving > most) {
            most = moving;
            bestFrame = e.time().frameCount;
        }
        if (laterFrame < 0 && e.time().time >= 3.0) laterFrame = e.time().frameCount;
    };
    app::playLevel(cfg, level, plan);
    if (bestFrame < 0) bestFrame = laterFrame;
    if (bestFrame < 0) {
        error = "level " + std::to_string(level) + " played no frame";
        return false;
    }
    bool done = false;
    cfg.onFrame = [&](eng::Engine& e) {
        if (done || e.time().frameCount != bestFrame) return;
        done = true;
        out = measure("level " + std::to_string(level) + " f" + std::to_string(bestFrame), e, a, cores);
    };
    app::playLevel(cfg, level, plan);
    if (!done) error = "level " + std::to_string(level) + " did not reach frame " + std::to_string(bestFrame);
    return done;
}

// One play of a level with a picture every frame on one thread: per frame the drawing's time and
// the pixels played. A play that keeps pixels draws each frame a second time, whole, to compare.
struct DrawnPlay {
    std::vector<double> ms, recordMs;
    std::vector<long long> pixels;
    int differ = 0;  ///< kept pictures whose pixels are not those of the same state drawn whole
};

std::uint64_t hashOf(const eng::gfx::Surface& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < s.height(); ++y) {
        const eng::gfx::Pixel* row = s.row(y);
        for (int x = 0; x < s.width(); ++x) h = (h ^ row[x]) * 1099511628211ull;
    }
    return h;
}

bool playDrawn(int level, const Args& a, bool keep, const Cores& cores, DrawnPlay& out, std::string& error) {
    app::PlayerConfig cfg;
    app::PullPlan plan;
    if (!solutionPlan(cfg, level, plan, error)) return false;
    cfg.playOn = 2;
    out = {};
    cores.use(true);
    cfg.onFrame = [&](eng::Engine& e) {
        eng::DrawSystem* draw = eng::DrawSystem::of(e);
        if (!draw) return;
        if (out.ms.empty()) {
            draw->setSurfaceSize(a.width, a.height);
            draw->setDrawThreads(1);
            draw->setKeepUnchangedPixels(keep);
        }
        draw->drawNow();
        out.ms.push_back(draw->lastDrawMs());
        out.recordMs.push_back(draw->lastRecordMs());
        out.pixels.push_back(draw->drawList().lastPlayedPixels());
        if (keep) {
            // The same state drawn again, every pixel of it: the kept ones must be the same.
            const std::uint64_t kept = hashOf(draw->surface());
            draw->drawEveryPixelNext();
            draw->drawNow();
            if (hashOf(draw->surface()) != kept) ++out.differ;
        }
    };
    app::playLevel(cfg, level, plan);
    cores.use(false);
    if (out.ms.empty()) {
        error = "level " + std::to_string(level) + " drew no frame";
        return false;
    }
    return true;
}

int playTables(const Args& a, const Cores& cores) {
    std::printf("%dx%d, one thread, a picture every frame of each level's play, %d plays each way in turn\n", a.width,
                a.height, a.repeats);
    std::printf("%-10s %6s  %8s %8s  %8s %8s %8s  %6s  %s\n", "level", "frames", "all med", "all max", "kept med",
                "kept max", "kept rec", "played", "pixels");
    int failures = 0;
    for (int level : a.levels) {
        std::vector<double> allMed, allMax, keptMed, keptMax, keptRecord, rowShare;
        bool same = true;
        size_t frames = 0;
        for (int rep = 0; rep < a.repeats; ++rep) {
            DrawnPlay all, kept;
            std::string error;
            // Each repeat starts with the other way, so neither always follows the same one.
            const bool keptFirst = rep % 2 == 1;
            if (!playDrawn(level, a, keptFirst, cores, keptFirst ? kept : all, error) ||
                !playDrawn(level, a, !keptFirst, cores, keptFirst ? all : kept, error)) {
                std::fprintf(stderr, "bench_render: %s\n", error.c_str());
                ++failures;
                break;
            }
            same = same && kept.differ == 0;
            frames = all.ms.size();
            allMed.push_back(median(all.ms));
            allMax.push_back(*std::max_element(all.ms.begin(), all.ms.end()));
            keptMed.push_back(median(kept.ms));
            keptMax.push_back(*std::max_element(kept.ms.begin(), kept.ms.end()));
            keptRecord.push_back(median(kept.recordMs));
            std::vector<double> share;
            for (long long p : kept.pixels) share.push_back(static_cast<double>(p) / (a.width * a.height));
            rowShare.push_back(median(share));
        }
        if (allMed.empty()) continue;
        std::printf("%-10d %6zu  %8.3f %8.3f  %8.3f %8.3f %8.3f  %5.0f%%  %s\n", level, frames, median(allMed),
                    median(allMax), median(keptMed), median(keptMax), median(keptRecord), median(rowShare) * 100,
                    same ? "identical" : "DIFFER");
        std::fflush(stdout);
        if (!same) ++failures;
    }
    return failures ? 1 : 0;
}

std::unique_ptr<eng::Engine> sceneEngine(const std::string& contentDir, const std::string& scene, float seconds) {
    app::Options opt;
    opt.headless = true;
    opt.contentDir = contentDir;
    opt.dataDir = (std::filesystem::temp_directory_path() / "pinfold-bench-render").string();
    auto engine = app::makeEngine(opt);
    if (!eng::DrawSystem::of(*engine)) eng::installDrawing(*engine);
    if (!engine->loadSceneNow(scene)) return nullptr;
    engine->runSeconds(seconds);
    return engine;
}

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        const std::string s = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        if (s == "--levels" && v) {
            a.levels.clear();
            for (const char* p = v; *p;) {
                char* end = nullptr;
                const long n = std::strtol(p, &end, 10);
                if (end == p || n < 1 || n > 125) return false;
                a.levels.push_back(static_cast<int>(n));
                p = *end == ',' ? end + 1 : end;
                if (*end && *end != ',') return false;
            }
            ++i;
        } else if (s == "--size" && v) {
            if (std::sscanf(v, "%dx%d", &a.width, &a.height) != 2 || a.width < 16 || a.height < 16) return false;
            ++i;
        } else if (s == "--repeats" && v) {
            a.repeats = std::atoi(v);
            if (a.repeats < 1) return false;
            ++i;
        } else if (s == "--draws" && v) {
            a.draws = std::atoi(v);
            if (a.draws < 1) return false;
            ++i;
        } else if (s == "--only" && v) {
            a.onlyThreads = std::atoi(v);
            if (a.onlyThreads != 1 && a.onlyThreads != 2 && a.onlyThreads != 4) return false;
            ++i;
        } else if (s == "--capture" && v) {
            a.captureDir = v;
            ++i;
        } else if (s == "--play") {
            a.play = true;
        } else if (s == "--per-thread") {
            a.perThread = true;
        } else if (s == "--no-menu") {
            a.menu = false;
        } else if (s == "--no-showcase") {
            a.showcase = false;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(stderr,
                     "usage: bench_render [--levels 1,40,97,117] [--size WxH] [--repeats N] [--draws N] [--no-menu] "
                     "[--no-showcase] [--capture DIR] [--only 1|2|4] [--per-thread] [--play]\n");
        return 2;
    }
    eng::log::setLevel(eng::LogLevel::Error);
    const Cores cores;
    if (a.play) return playTables(a, cores);
    std::printf("%dx%d, %d repeats of %d pictures per thread count, on %d cores (one thread: the first)\n", a.width,
                a.height, a.repeats, a.draws, cores.count());
    std::printf("%-18s %5s %5s  %6s %6s %6s  %6s %5s  %6s  %6s  %6s %6s %6s\n", "", "", "", "ms per picture", "", "",
                "4t/1t", "", "record", "play", "play", "4t", "");
    std::printf("%-18s %5s %5s  %6s %6s %6s  %6s %5s  %6s  %6s  %6s %6s %6s\n", "scene", "drops", "cmds", "1t", "2t",
                "4t", "speed", "eff", "4t", "1t", "4t", "work", "most");
    std::vector<Result> all;
    if (a.menu) {
        if (auto e = sceneEngine(app::defaultContentDir(), "MainMenu", 2.0f)) {
            all.push_back(measure("menu", *e, a, cores));
            print(all.back());
        } else {
            std::fprintf(stderr, "bench_render: the menu did not load\n");
        }
    }
    for (int level : a.levels) {
        Result r;
        std::string error;
        if (measureLevel(level, a, cores, r, error)) {
            all.push_back(r);
            print(r);
        } else {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
        }
    }
    if (a.showcase) {
        const auto dir = std::filesystem::path(PINFOLD_BENCH_DIR) / ".." / "tests" / "engine" / "render" / "data";
        if (auto e = sceneEngine(dir.string(), "Showcase", 2.0f)) {
            all.push_back(measure("showcase", *e, a, cores));
            print(all.back());
        }
    }
    // Against one thread, what four threads' playing costs in all, part by part.
    std::printf("\n%-18s  %6s %6s   %6s %6s %6s  %6s %6s\n", "playing's parts", "1t", "", "4t sum", "", "", "4t/1t",
                "");
    std::printf("%-18s  %6s %6s   %6s %6s %6s  %6s %6s\n", "scene", "prep", "bands", "prep", "wait", "bands", "prep",
                "bands");
    for (const Result& r : all) printParts(r);
    return all.empty() ? 1 : 0;
}
