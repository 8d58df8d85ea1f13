// Every map played by its stored solution through the real frame loop, one thread, as the level
// checker plays it. Prints per map the median, 99th percentile and worst frame (and which frame
// that was), whether the worst frame is within 10 times the median and under 8.3 ms (one frame
// at 120 Hz), then the five maps with the worst frames.
//
//   bench_levels [--levels A-B] [--repeat R] [--profile | --profile-at FRAME] [--rss] [--over MS]
//                [--back-to-back]
//
// Between frames it waits while the game's background workers have work, as the game sleeps
// until its next frame is due (see idleWhileWorkersBusy); --back-to-back plays the frames
// without that wait, so that the workers' share of the core falls into the frames.
//
// --repeat plays each map R times and keeps, frame by frame, the fastest of the R (the machine
// is shared: other work only ever adds time). --profile plays the map with the worst frame again
// under `perf record`, sampling that frame only, and prints its top functions (--profile-at: that
// frame of the first map instead). --over lists every
// frame of each map that took longer than MS.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/audio/clip_library.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/worker_wakes.h"
#include "level/GameController.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBudgetMs = 1000.0 / 120.0;
constexpr double kSpikeFactor = 10.0;
// Game seconds played after the last panel appears, for its first frames of animation.
constexpr float kPanelSettle = 0.5f;

// This thread's own processor time: a frame far above it was waiting for the core.
double threadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Between two frames the game sleeps until the next one is due, and its background workers (the
// save writer, the analytics writer), woken when the frame is over, run then. Played back to back
// on one core, their work would fall into the next frame instead. So before each frame the bench
// waits while they have work, at most for what the last frame left of its budget: work beyond
// that lands in the frames, as it would in the game. --back-to-back leaves the wait out.
bool paced = true;
double idleMs = 0;  // the time waited for the workers between frames

void idleWhileWorkersBusy(double frameMs) {
    if (eng::backgroundWork().load() <= 0) return;
    const auto start = Clock::now();
    const auto until = start + std::chrono::duration<double, std::milli>(std::max(0.0, kBudgetMs - frameMs));
    while (eng::backgroundWork().load() > 0 && Clock::now() < until) {
        timespec pause{0, 20'000};
        nanosleep(&pause, nullptr);
    }
    idleMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double nearestRank(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
    return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

struct MapFigures {
    int level = 0;
    std::string outcome;
    int frames = 0;
    double median = 0, p99 = 0, max = 0;
    long long maxFrame = -1;
    std::vector<double> frameMs;     // by frame count; -1 where no frame was timed
    std::vector<double> frameCpuMs;  // the game thread's processor time in those frames
    bool ok() const { return max <= kSpikeFactor * median && max < kBudgetMs; }
};

struct Args {
    int first = 1, last = DataParam::kLevelCount;
    int repeat = 1;
    bool profile = false;
    long long profileAt = -1;  // profile this frame of the first map instead of the worst one
    bool rss = false;
    double over = -1;  // list each map's frames above this many ms
    // Internal: the child run under perf.
    long long profileFrame = -1;
    std::string ctl, ack;
};

// Frame costs of one play of a level, indexed by the engine's frame count; `profiled` (if any)
// is told when the frame it asks for starts (true) and ends (false).
std::vector<double> playOnce(int level, const std::vector<std::string>& solution, std::string& outcome,
                             long long profiledFrame = -1, const std::function<void(bool)>& profiled = {},
                             std::vector<double>* cpu = nullptr) {
    app::PlayerConfig cfg;
    // The level as a player meets it: the scene built in the loading panel's hand-over frame,
    // and the frames after the result up to the panels it brings (the win panel, then the
    // rating panel on every fifth level).
    cfg.sceneByHandOver = true;
    cfg.playOn = GameController::kWinPanelDelay + GameController::kRatingPanelDelay + kPanelSettle;
    std::vector<double> ms;
    long long n = -1;
    Clock::time_point start;
    double cpuStart = 0;
    double lastCost = 0;
    cfg.beforeFrame = [&](eng::Engine& e) {
        if (paced) idleWhileWorkersBusy(lastCost);
        n = e.time().frameCount;
        if (profiled && n == profiledFrame) profiled(true);
        // The processor time first: reading it is a system call, which must not count in the frame.
        if (cpu) cpuStart = threadCpuMs();
        start = Clock::now();
    };
    cfg.onFrame = [&](eng::Engine&) {
        const double cost = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        lastCost = cost;
        if (cpu) {
            const double c = threadCpuMs() - cpuStart;
            if (cpu->size() <= static_cast<size_t>(n)) cpu->resize(static_cast<size_t>(n) + 1, -1);
            if (n >= 0) (*cpu)[static_cast<size_t>(n)] = c;
        }
        if (profiled && n == profiledFrame) profiled(false);
        if (n < 0) return;
        if (ms.size() <= static_cast<size_t>(n)) ms.resize(static_cast<size_t>(n) + 1, -1);
        ms[static_cast<size_t>(n)] = cost;
    };
    app::PullPlan plan;
    plan.pins = solution;
    app::PlayResult r = app::playLevel(cfg, level, plan);
    outcome = app::outcomeName(r.outcome);
    return ms;
}

MapFigures measure(int level, const std::vector<std::string>& solution, int repeat) {
    MapFigures f;
    f.level = level;
    std::vector<double> best, bestCpu;
    for (int i = 0; i < repeat; ++i) {
        std::vector<double> cpu;
        std::vector<double> ms = playOnce(level, solution, f.outcome, -1, {}, &cpu);
        cpu.resize(ms.size(), -1);
        if (best.empty()) {
            best = ms;
            bestCpu = cpu;
            continue;
        }
        // The same solution plays the same frames; keep each frame's fastest run.
        best.resize(std::min(best.size(), ms.size()));
        for (size_t k = 0; k < best.size(); ++k)
            if (ms[k] >= 0 && (best[k] < 0 || ms[k] < best[k])) {
                best[k] = ms[k];
                bestCpu[k] = cpu[k];
            }
    }
    std::vector<double> v;
    for (size_t k = 0; k < best.size(); ++k) {
        if (best[k] < 0) continue;
        v.push_back(best[k]);
        if (best[k] > f.max) {
            f.max = best[k];
            f.maxFrame = static_cast<long long>(k);
        }
    }
    f.frames = static_cast<int>(v.size());
    f.frameMs = best;
    f.frameCpuMs = bestCpu;
    f.median = nearestRank(v, 0.5);
    f.p99 = nearestRank(v, 0.99);
    return f;
}

bool parse(int argc, char** argv, Args& a) {
    for (int i = 1; i < argc; ++i) {
        std::string s = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (s == "--levels") {
            const char* v = next();
            if (!v || std::sscanf(v, "%d-%d", &a.first, &a.last) < 1) return false;
            if (!std::strchr(v, '-')) a.last = a.first;
        } else if (s == "--repeat") {
            const char* v = next();
            if (!v || (a.repeat = std::atoi(v)) < 1 || a.repeat > 100) return false;
        } else if (s == "--profile") {
            a.profile = true;
        } else if (s == "--profile-at") {
            const char* v = next();
            if (!v) return false;
            a.profile = true;
            a.profileAt = std::atoll(v);
        } else if (s == "--back-to-back") {
            paced = false;
        } else if (s == "--rss") {
            a.rss = true;
        } else if (s == "--over") {
            const char* v = next();
            if (!v) return false;
            a.over = std::atof(v);
        } else if (s == "--profile-frame") {
            const char* v = next();
            if (!v) return false;
            a.profileFrame = std::atoll(v);
        } else if (s == "--ctl") {
            const char* v = next();
            if (!v) return false;
            a.ctl = v;
        } else if (s == "--ack") {
            const char* v = next();
            if (!v) return false;
            a.ack = v;
        } else {
            return false;
        }
    }
    return a.first >= 1 && a.last <= DataParam::kLevelCount && a.first <= a.last;
}

std::vector<std::string> solutionOf(int level, std::string& error) {
    app::PlayerConfig cfg;
    auto info = app::inspectLevel(cfg, level, error);
    if (!info) return {};
    if (!info->hasSolution || info->solution.empty()) error = "no stored solution";
    return info ? info->solution : std::vector<std::string>{};
}

// The child under perf: plays the level `repeat` times, with sampling on during one frame only.
int profileChild(const Args& a) {
    std::string error;
    auto solution = solutionOf(a.first, error);
    if (solution.empty()) return 1;
    eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(120));
    std::ofstream ctl(a.ctl);
    std::ifstream ack(a.ack);
    auto say = [&](const char* what) {
        ctl << what << '\n' << std::flush;
        std::string reply;
        std::getline(ack, reply);
    };
    for (int i = 0; i < a.repeat; ++i) {
        std::string outcome;
        playOnce(a.first, solution, outcome, a.profileFrame, [&](bool start) { say(start ? "enable" : "disable"); });
    }
    return 0;
}

void profile(const MapFigures& worst, const char* self) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("pinfold-bench-levels-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string ctl = (dir / "ctl").string(), ack = (dir / "ack").string(), data = (dir / "perf.data").string();
    if (std::system(("mkfifo '" + ctl + "' '" + ack + "'").c_str()) != 0) {
        std::printf("profile: cannot make the control pipes\n");
        return;
    }
    const std::string level = std::to_string(worst.level);
    const std::string record = "perf record -q -g -F 20000 -D -1 --control 'fifo:" + ctl + "," + ack + "' -o '" + data +
                               "' -- '" + self + "' --levels " + level + " --repeat 20 --profile-frame " +
                               std::to_string(worst.maxFrame) + " --ctl '" + ctl + "' --ack '" + ack + "' 2>/dev/null";
    std::printf("\nprofile: level %s, frame %lld, sampled in 20 plays, the game's thread only\n", level.c_str(),
                worst.maxFrame);
    std::fflush(stdout);
    if (std::system(record.c_str()) != 0) {
        std::printf("profile: perf record failed (is perf installed and may it sample this process?)\n");
    } else {
        const std::string report = "perf report -q -i '" + data +
                                   "' --stdio --no-children --comms bench_levels --percentage relative --sort symbol "
                                   "--percent-limit 1.5 -g none 2>/dev/null | "
                                   "sed -e 's/[ -]*$//' | head -25";
        std::fflush(stdout);
        if (std::system(report.c_str()) != 0) std::printf("profile: perf report failed\n");
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace

int main(int argc, char** argv) {
    Args a;
    if (!parse(argc, argv, a)) {
        std::fprintf(
            stderr,
            "usage: bench_levels [--levels A-B] [--repeat R] [--profile | --profile-at FRAME] [--rss] [--over MS] "
            "[--back-to-back]\n");
        return 2;
    }
    eng::log::setLevel(eng::LogLevel::Error);
    if (a.profileFrame >= 0) return profileChild(a);

    std::vector<MapFigures> all;
    std::vector<int> failed;
    for (int level = a.first; level <= a.last; ++level) {
        std::string error;
        auto solution = solutionOf(level, error);
        if (level == a.first) {
            // The game makes its sounds on their own thread from its start, while the menu shows;
            // pinned to one core here, that thread would take the core in the middle of frames.
            const auto t0 = Clock::now();
            const bool made = eng::ClipLibrary::shared().waitIdle(std::chrono::seconds(120));
            std::printf("sounds made before the first level in %.2f s%s\n",
                        std::chrono::duration<double>(Clock::now() - t0).count(), made ? "" : " (not all)");
            std::printf("level  outcome  frames  median ms   p99 ms   max ms  (frame)  within\n");
        }
        if (solution.empty()) {
            std::printf("%5d  cannot be played: %s\n", level, error.c_str());
            failed.push_back(level);
            continue;
        }
        MapFigures f = measure(level, solution, a.repeat);
        std::printf("%5d  %-7s  %6d  %9.3f  %7.3f  %7.3f  (%5lld)  %s\n", level, f.outcome.c_str(), f.frames, f.median,
                    f.p99, f.max, f.maxFrame, f.ok() ? "yes" : "NO");
        if (a.over >= 0) {
            for (size_t k = 0; k < f.frameMs.size(); ++k)
                if (f.frameMs[k] > a.over)
                    std::printf("         frame %5zu: %.4f ms (%.4f ms on the processor)\n", k, f.frameMs[k],
                                k < f.frameCpuMs.size() ? f.frameCpuMs[k] : -1.0);
        }
        std::fflush(stdout);
        all.push_back(f);
    }
    std::sort(all.begin(), all.end(), [](const MapFigures& x, const MapFigures& y) { return x.max > y.max; });
    std::printf("\nworst five frames:\n");
    for (size_t i = 0; i < std::min<size_t>(5, all.size()); ++i)
        std::printf("  level %3d: max %.3f ms at frame %lld (median %.3f, p99 %.3f; %.1fx the median)\n", all[i].level,
                    all[i].max, all[i].maxFrame, all[i].median, all[i].p99,
                    all[i].median > 0 ? all[i].max / all[i].median : 0.0);
    const long within = std::count_if(all.begin(), all.end(), [](const MapFigures& f) { return f.ok(); });
    std::printf("%ld of %zu maps within %.0fx their median and under %.1f ms\n", within, all.size(), kSpikeFactor,
                kBudgetMs);
    if (paced) std::printf("waited between frames for the game's background workers: %.1f ms\n", idleMs);
    if (a.rss) {
        rusage ru{};
        getrusage(RUSAGE_SELF, &ru);
        std::printf("peak RSS: %.1f MB\n", static_cast<double>(ru.ru_maxrss) / 1024.0);
    }
    if (a.profile && !all.empty()) {
        if (a.profileAt >= 0) {
            auto first = std::min_element(all.begin(), all.end(),
                                          [](const MapFigures& x, const MapFigures& y) { return x.level < y.level; });
            first->maxFrame = a.profileAt;
            profile(*first, argv[0]);
        } else {
            profile(all.front(), argv[0]);
        }
    }
    return failed.empty() ? 0 : 1;
}
