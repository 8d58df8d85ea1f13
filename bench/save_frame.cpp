// What a save of the player's record costs the frame that asks for it, and how long until it is
// on disk: PlayerRecord::save() on a running engine, one save a frame (60 Hz pace), timed on
// the calling thread, written at once and handed to the store's writer thread. Run on demand:
//
//   bench_save_frame [--saves N] [--fsync-delay MS] [--dir D]
//
// --fsync-delay makes every fsync of this process wait that long before it syncs, as a disk
// busy with other work does (every save syncs twice: the file and its folder).
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app.h"
#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace {
std::atomic<int> g_fsyncDelayMs{0};
}  // namespace

// Calls from the game's code in this executable come here first.
extern "C" int fsync(int fd) {
    using Fn = int (*)(int);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "fsync"));
    if (const int ms = g_fsyncDelayMs.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return real(fd);
}

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Spread {
    double median = 0, p99 = 0, max = 0;
};
Spread spread(std::vector<double> v) {
    if (v.empty()) return {};
    std::sort(v.begin(), v.end());
    auto rank = [&](double q) {
        size_t r = static_cast<size_t>(std::ceil(q * static_cast<double>(v.size())));
        return v[std::clamp<size_t>(r, 1, v.size()) - 1];
    };
    return {rank(0.5), rank(0.99), v.back()};
}

void run(const fs::path& dir, bool background, int saves) {
    fs::remove_all(dir);
    fs::create_directories(dir);
    app::Options opt;
    opt.headless = true;
    opt.dataDir = dir.string();
    auto engine = app::makeEngine(opt);
    eng::PrefStore& prefs = engine->prefs();
    PlayerRecord::boot(prefs);
    prefs.writeInBackground(background);

    std::mutex m;
    std::vector<Clock::time_point> asked(static_cast<size_t>(saves) + 2);
    std::vector<double> onDisk;  // from hand-over to on disk, per save written
    const int first = prefs.saveCount() + 1;
    prefs.onWritten([&](int number) {
        const auto now = Clock::now();
        std::lock_guard lock(m);
        const size_t i = static_cast<size_t>(number - first);
        if (i < asked.size()) onDisk.push_back(ms(now - asked[i]));
    });

    std::vector<double> onFrame;
    auto next = Clock::now();
    for (int i = 0; i < saves; ++i) {
        DataParam::totalGold = 1000 + i;
        {
            std::lock_guard lock(m);
            asked[static_cast<size_t>(i)] = Clock::now();
        }
        const auto t0 = Clock::now();
        PlayerRecord::save();
        onFrame.push_back(ms(Clock::now() - t0));
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
    }
    const auto t0 = Clock::now();
    prefs.flush();
    const double drain = ms(Clock::now() - t0);
    prefs.onWritten({});
    const Spread f = spread(onFrame);
    std::lock_guard lock(m);
    const Spread d = spread(onDisk);
    std::printf(
        "%-10s on the frame: median %7.3f ms, p99 %7.3f ms, max %7.3f ms | writes %3zu of %d saves, "
        "on disk after: median %7.1f ms, max %7.1f ms | flush at the end %6.1f ms\n",
        background ? "background" : "at once", f.median, f.p99, f.max, onDisk.size(), saves, d.median, d.max, drain);
}

}  // namespace

int main(int argc, char** argv) {
    int saves = 60;
    fs::path dir = fs::temp_directory_path() / ("save-frame-" + std::to_string(getpid()));
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--saves")
            saves = std::max(1, std::atoi(next().c_str()));
        else if (a == "--fsync-delay")
            g_fsyncDelayMs = std::max(0, std::atoi(next().c_str()));
        else if (a == "--dir")
            dir = next();
        else {
            std::fprintf(stderr, "usage: bench_save_frame [--saves N] [--fsync-delay MS] [--dir D]\n");
            return 2;
        }
    }
    eng::log::setLevel(eng::LogLevel::Warning);
    std::printf("%d saves, one a frame at 60 Hz; fsync delayed by %d ms\n", saves, g_fsyncDelayMs.load());
    for (bool background : {false, true}) run(dir, background, saves);
    fs::remove_all(dir);
    return 0;
}
