// Kills a process at random moments while it saves the preference store, over and over, and
// checks after each kill that the store on disk is readable, whole, and holds at least the last
// save that completed. Run on demand:
//
//   bench_kill_save [--trials N] [--writer atomic|background|naive] [--seed S] [--dir D]
//
// "atomic" saves on the caller's thread; "background" hands each save to the store's writer
// thread, four saves to each write's time, so that saves are coalesced as they are when they
// come faster than the disk; a save counts as completed once the writer reports it on disk,
// and the reports must never go back. "naive" writes the file in place, without the temporary file and the renames, to
// show that the check does catch a writer that is not safe. Exit status 0 when nothing was lost.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace fs = std::filesystem;

namespace {

// What save number n holds: its size and its keys vary with n, so a file mixing two saves,
// or cut short, never passes for one of them.
void fillPayload(eng::PrefStore& s, int n) {
    s.deleteAll();
    s.setInt("counter", n);
    const int ints = 5 + (n * 7) % 56;
    for (int k = 0; k < ints; ++k) s.setInt("i" + std::to_string((k + n) % 80), n * 31 + k);
    const int strings = 1 + n % 8;
    for (int k = 0; k < strings; ++k) {
        const size_t len = static_cast<size_t>((n * 131 + k * 977) % 4000);
        s.setString("s" + std::to_string(k),
                    std::to_string(n) + std::string(len, static_cast<char>('a' + (n + k) % 26)));
    }
}

bool matchesPayload(const eng::PrefStore& s, int n) {
    eng::PrefStore want(fs::path("unused"));
    fillPayload(want, n);
    return s.ints() == want.ints() && s.strings() == want.strings();
}

// The writer to test without the temporary file: truncate, write, close.
bool naiveSave(const eng::PrefStore& s) {
    nlohmann::json j;
    j["ints"] = s.ints();
    j["strings"] = s.strings();
    std::ofstream out(s.file(), std::ios::binary | std::ios::trunc);
    out << j.dump(1);
    return static_cast<bool>(out);
}

enum class Writer { Atomic, Background, Naive };
const char* nameOf(Writer w) {
    return w == Writer::Atomic ? "atomic" : w == Writer::Background ? "background" : "naive";
}

[[noreturn]] void saveForever(const fs::path& file, Writer writer, int report, double saveSeconds) {
    eng::log::setLevel(eng::LogLevel::Off);
    eng::PrefStore s(file);
    s.load();
    const int first = s.getInt("counter") + 1;
    if (writer == Writer::Background) {
        s.writeInBackground(true);
        // Save k of this store holds payload first + k - 1.
        s.onWritten([&](int k) {
            const int n = first + k - 1;
            if (write(report, &n, sizeof n) != sizeof n) _exit(1);
        });
    }
    const auto pace = std::chrono::duration<double>(saveSeconds / 4);
    for (int n = first;; ++n) {
        fillPayload(s, n);
        if (writer == Writer::Background) {
            s.save();
            std::this_thread::sleep_for(pace);
            continue;
        }
        const bool ok = writer == Writer::Naive ? naiveSave(s) : s.save();
        if (ok && write(report, &n, sizeof n) != sizeof n) _exit(1);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int trials = 1000;
    Writer writer = Writer::Atomic;
    unsigned seed = 12;
    fs::path dir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--trials")
            trials = std::atoi(next().c_str());
        else if (a == "--writer") {
            const std::string w = next();
            if (w == "naive")
                writer = Writer::Naive;
            else if (w == "background")
                writer = Writer::Background;
            else if (w != "atomic") {
                std::fprintf(stderr, "bench_kill_save: unknown writer '%s'\n", w.c_str());
                return 2;
            }
        } else if (a == "--seed")
            seed = static_cast<unsigned>(std::atoi(next().c_str()));
        else if (a == "--dir")
            dir = next();
        else {
            std::fprintf(
                stderr,
                "usage: bench_kill_save [--trials N] [--writer atomic|background|naive] [--seed S] [--dir D]\n");
            return 2;
        }
    }
    const bool ownDir = dir.empty();
    if (ownDir) dir = fs::temp_directory_path() / ("kill-save-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.json";

    // How long one save takes here, so that the kills spread over a few saves.
    double saveSeconds = 0;
    {
        eng::PrefStore s(dir / "calibrate.json");
        const auto t0 = std::chrono::steady_clock::now();
        for (int n = 1; n <= 20; ++n) {
            fillPayload(s, n);
            writer == Writer::Naive ? naiveSave(s) : s.save();
        }
        saveSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / 20;
    }
    const int maxDelayUs = static_cast<int>(std::max(200.0, 4e6 * saveSeconds));
    std::printf("writer %s, one save %.3f ms, kills at 0..%d us after the start\n", nameOf(writer), saveSeconds * 1e3,
                maxDelayUs);

    std::mt19937 rng(seed);
    int lastCompleted = 0;  // the highest save number that returned, over all trials
    int lost = 0, unreadable = 0, mixed = 0, landedInFlight = 0, backwards = 0, saves = 0;
    for (int trial = 0; trial < trials; ++trial) {
        int fds[2];
        if (pipe(fds) != 0) return 3;
        pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            saveForever(file, writer, fds[1], saveSeconds);
        }
        close(fds[1]);
        usleep(static_cast<useconds_t>(std::uniform_int_distribution<int>(0, maxDelayUs)(rng)));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        int reported = 0;
        for (int n; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) {
            if (n <= reported) {
                ++backwards;
                std::printf("trial %d: save %d reported after save %d\n", trial, n, reported);
            }
            reported = n;
            ++saves;
            lastCompleted = std::max(lastCompleted, n);
        }
        close(fds[0]);

        eng::log::setLevel(eng::LogLevel::Off);
        eng::PrefStore r(file);
        r.load();
        eng::log::setLevel(eng::LogLevel::Info);
        if (lastCompleted == 0) continue;  // nothing was promised yet
        if (!r.hasKey("counter")) {
            ++unreadable;
            std::printf("trial %d: store unreadable after save %d completed\n", trial, lastCompleted);
            // Start the next trial from the last completed content, as the player's device would not.
            eng::PrefStore fix(file);
            fillPayload(fix, lastCompleted);
            fix.save();
            continue;
        }
        const int n = r.getInt("counter");
        if (!matchesPayload(r, n)) {
            ++mixed;
            std::printf("trial %d: save %d on disk is not whole\n", trial, n);
        }
        if (n < lastCompleted) {
            lost += lastCompleted - n;
            std::printf("trial %d: disk holds save %d, save %d had completed\n", trial, n, lastCompleted);
            lastCompleted = n;
        } else if (n > lastCompleted) {
            ++landedInFlight;  // the save under way reached the disk before the kill: fine
            lastCompleted = n;
        }
    }
    std::printf(
        "trials %d, saves completed %d, last save %d, lost saves %d, unreadable %d, not whole %d, older after newer "
        "%d, "
        "in-flight saves kept %d\n",
        trials, saves, lastCompleted, lost, unreadable, mixed, backwards, landedInFlight);
    if (ownDir) fs::remove_all(dir);
    return lost == 0 && unreadable == 0 && mixed == 0 && backwards == 0 ? 0 : 1;
}
