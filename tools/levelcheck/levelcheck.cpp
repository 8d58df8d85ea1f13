// The level checker: plays maps headless in the real play scene and frame loop, pulling pins by
// scripted swipes. Default: each map's stored solution at several pauses between pulls, and its
// stored losing order. --exhaustive: every ordered subset of the map's pins. --sweep: the stored
// solution from the menu, the way a player starts it, with his presses a few frames late.
//
// Maps run in child processes (the game keeps process-wide state: the player record, the level
// state, the running engine), each the checker itself started with --one.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/core/capture.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "level/MapController.h"
#include "levelcheck/orders.h"
#include "levelcheck/pin_view.h"
#include "levelcheck/report.h"

namespace {

using Json = nlohmann::json;

// Parent and child both parse into this struct: the parent from the user's command line, a child
// from the one Checker::spawn builds. An option that a child needs must be read in parseArgs and
// also passed on in spawn.
struct Args {
    std::vector<int> levels;
    // 0 means not given; parseArgs then works it out from the number of cores.
    int jobs = 0;
    bool exhaustive = false;
    bool sweep = false;
    std::vector<int> shifts;       // sweep: frames the first press comes late (default 0-15)
    std::vector<int> laterShifts;  // sweep: frames every later press comes late (default 0)
    std::vector<int> seeds;        // sweep: the engine's seeds (default 1-3)
    std::string jsonFile;
    std::string reportDir;  // exhaustive: the table and the plot of every map's figures
    std::string sheetFile;  // one picture of every map's first frame
    std::vector<float> pauses{0.5f, 1.0f, 2.0f};
    float losingPause = 1.0f;
    float exhaustivePause = 1.0f;
    float timeout = 30.0f;
    std::string contentDir;
    std::string scene = "PlayGame";
    bool verbose = false;
    std::string captureDir;  // pictures of the plays, for looking at a map
    float captureEvery = 0.5f;
    std::uint64_t seed = 1;  // the engine's random seed (gas drift, particle jitter)
    // A map with 326 orders makes 28 units of work, the last with 2 orders. No option changes this
    // number.
    int chunk = 12;          // exhaustive orders per child
    // ---- a child's work
    bool one = false;
    int level = 0;
    // The slice of orderedPulls' list that this child plays. A count of SIZE_MAX means up to the
    // end.
    std::size_t from = 0;
    std::size_t count = SIZE_MAX;
    std::string pictureFile;  // the map's first frame, for the sheet; no orders are played
};

// --one, --picture, --from and --count are parsed but not listed here, as they are what spawn
// hands to a child.
const char* kUsage =
    "usage: levelcheck [options]\n"
    "  --levels LIST      levels to check: 1-125 (default), 3,7,9-12, 1-125/5\n"
    "  --exhaustive       play every ordered subset of each map's pins (a sliding pin\n"
    "                     may come twice: out and back)\n"
    "  --sweep            play each map's stored solution from the menu (Play, the loading\n"
    "                     panel), the first press late by each of --shifts frames and every\n"
    "                     later one by each of --later-shifts, with each of --seeds\n"
    "  --shifts LIST      sweep: frames the first press comes late (default 0-15)\n"
    "  --later-shifts LIST  sweep: frames every later press comes late (default 0)\n"
    "  --seeds LIST       sweep: the engine's seeds (default 1-3)\n"
    "  --jobs N           maps played at once (default: half the cores, at most 8)\n"
    "  --json FILE        write the full report\n"
    "  --report DIR       with --exhaustive: levels.csv, levels.md (every map's figures and\n"
    "                     difficulty score, chapter medians) and score.png into DIR\n"
    "  --sheet FILE.png   no plays: the first frame of every map, small and numbered, on one picture\n"
    "  --pauses A,B,..    seconds between pulls for the solution (default 0.5,1,2)\n"
    "  --pause S          seconds between pulls for losing and exhaustive orders (default 1)\n"
    "  --timeout S        game seconds after the last pull without a result (default 30)\n"
    "  --content-dir DIR  the content folder (default: the game's)\n"
    "  --scene NAME       the play scene (default PlayGame)\n"
    "  --seed N           the engine's random seed (default 1)\n"
    "  --verbose          let the games' log through\n"
    "  --capture DIR      save pictures of every play into DIR (see --capture-every)\n"
    "  --capture-every S  seconds of game time between pictures (default 0.5)\n";

// Takes the text only if strtof uses all of it, so "1.5s" is refused, as are "inf" and "nan". The
// empty string needs its own test because there strtof stops at the terminator, which looks like
// success. Negative numbers pass, so callers check the range; out is written even when the answer
// is false.
bool parseFloat(const std::string& s, float& out) {
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    return !s.empty() && end && *end == '\0' && std::isfinite(out);
}
// The digit test comes before stoull, which would accept a sign or leading spaces. The limit of 12
// digits keeps stoull from throwing on overflow, so a wrong argument is an error message and not
// an exception.
bool parseSize(const std::string& s, std::size_t& out) {
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 12) return false;
    out = static_cast<std::size_t>(std::stoull(s));
    return true;
}

// Returns nullopt with error filled for main to print. The loop only collects values; rules that
// tie options together are checked after it, so the order of options on the command line does not
// matter. The level list is also kept as text until then, which lets the default go through the
// same parser as a given list.
std::optional<Args> parseArgs(int argc, char** argv, std::string& error) {
    Args a;
    std::string levels = "1-" + std::to_string(DataParam::kLevelCount);
    for (int i = 1; i < argc; ++i) {
        std::string k = argv[i];
        // Captures i by reference and moves it on, so the loop does not see the value again as an
        // option. The next argument is taken whatever it looks like, even when it begins with
        // dashes.
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) {
                error = k + ": needs a value";
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        std::optional<std::string> v;
        if (k == "--exhaustive") {
            a.exhaustive = true;
        } else if (k == "--verbose") {
            a.verbose = true;
        } else if (k == "--sweep") {
            a.sweep = true;
        } else if (k == "--shifts" || k == "--later-shifts" || k == "--seeds") {
            if (!(v = value())) return std::nullopt;
            const bool seeds = k == "--seeds";
            // A shift of a whole second is a different pause, which the default check plays.
            auto list = levelcheck::parseNumbers(*v, 0, seeds ? 999999 : 60, k, error);
            // An empty list is parseNumbers' refusal, and error already holds its message naming
            // the option k.
            if (list.empty()) return std::nullopt;
            (k == "--shifts" ? a.shifts : k == "--later-shifts" ? a.laterShifts : a.seeds) = list;
        } else if (k == "--levels") {
            if (!(v = value())) return std::nullopt;
            levels = *v;
        } else if (k == "--jobs") {
            std::size_t n = 0;
            if (!(v = value())) return std::nullopt;
            if (!parseSize(*v, n) || n < 1 || n > 64) {
                error = "--jobs: expected 1..64";
                return std::nullopt;
            }
            a.jobs = static_cast<int>(n);
        } else if (k == "--json") {
            if (!(v = value())) return std::nullopt;
            a.jsonFile = *v;
        } else if (k == "--report") {
            if (!(v = value())) return std::nullopt;
            a.reportDir = *v;
        } else if (k == "--sheet") {
            if (!(v = value())) return std::nullopt;
            a.sheetFile = *v;
        } else if (k == "--picture") {
            if (!(v = value())) return std::nullopt;
            a.pictureFile = *v;
        } else if (k == "--pauses") {
            if (!(v = value())) return std::nullopt;
            // A given list replaces the defaults and is not added to them.
            a.pauses.clear();
            std::string s = *v;
            size_t start = 0;
            // The <= lets a trailing comma be noticed: for "1," the second turn starts at 2, the
            // size of the string, gets an empty piece, and parseFloat refuses it. For "0.5,1" the
            // pieces are "0.5" and "1", and the missing second comma ends the loop.
            while (start <= s.size()) {
                size_t comma = s.find(',', start);
                float f = 0;
                if (!parseFloat(s.substr(start, comma - start), f) || f < 0) {
                    error = "--pauses: bad list " + s;
                    return std::nullopt;
                }
                a.pauses.push_back(f);
                if (comma == std::string::npos) break;
                start = comma + 1;
            }
        } else if (k == "--pause") {
            float f = 0;
            if (!(v = value())) return std::nullopt;
            if (!parseFloat(*v, f) || f < 0) {
                error = "--pause: not a duration";
                return std::nullopt;
            }
            // One option sets both pauses, which also lets spawn pass a single --pause whichever
            // mode the child plays.
            a.losingPause = a.exhaustivePause = f;
        } else if (k == "--timeout") {
            float f = 0;
            if (!(v = value())) return std::nullopt;
            if (!parseFloat(*v, f) || f <= 0) {
                error = "--timeout: not a duration";
                return std::nullopt;
            }
            a.timeout = f;
        } else if (k == "--content-dir") {
            if (!(v = value())) return std::nullopt;
            a.contentDir = *v;
        } else if (k == "--scene") {
            if (!(v = value())) return std::nullopt;
            a.scene = *v;
        } else if (k == "--one") {
            std::size_t n = 0;
            if (!(v = value())) return std::nullopt;
            if (!parseSize(*v, n) || n < 1 || n > static_cast<std::size_t>(DataParam::kLevelCount)) {
                error = "--one: bad level";
                return std::nullopt;
            }
            // This flag makes main call runChild and not start a Checker, so a child does not
            // start children of its own.
            a.one = true;
            a.level = static_cast<int>(n);
        } else if (k == "--from") {
            if (!(v = value())) return std::nullopt;
            if (!parseSize(*v, a.from)) {
                error = "--from: bad index";
                return std::nullopt;
            }
        } else if (k == "--count") {
            if (!(v = value())) return std::nullopt;
            if (!parseSize(*v, a.count)) {
                error = "--count: bad count";
                return std::nullopt;
            }
        } else if (k == "--seed") {
            std::size_t n = 0;
            if (!(v = value())) return std::nullopt;
            if (!parseSize(*v, n)) {
                error = "--seed: not a number";
                return std::nullopt;
            }
            a.seed = n;
        } else if (k == "--capture") {
            if (!(v = value())) return std::nullopt;
            a.captureDir = *v;
        } else if (k == "--capture-every") {
            if (!(v = value())) return std::nullopt;
            if (!parseFloat(*v, a.captureEvery) || a.captureEvery <= 0) {
                error = "--capture-every: not a duration";
                return std::nullopt;
            }
        } else if (k == "--help" || k == "-h") {
            std::printf("%s", kUsage);
            std::exit(0);
        } else {
            error = "unknown option " + k;
            return std::nullopt;
        }
    }
    if (!a.reportDir.empty() && !a.exhaustive) {
        error = "--report needs --exhaustive: the figures come from every order";
        return std::nullopt;
    }
    if (!a.sheetFile.empty() && a.exhaustive) {
        error = "--sheet plays nothing; leave out --exhaustive";
        return std::nullopt;
    }
    if (a.sweep && (a.exhaustive || !a.sheetFile.empty() || !a.reportDir.empty())) {
        error = "--sweep plays the stored solutions only; leave out --exhaustive, --sheet and --report";
        return std::nullopt;
    }
    // Must stay ahead of the defaults filled in below: an empty list is the only sign that the
    // option was not given.
    if (!a.sweep && (!a.shifts.empty() || !a.laterShifts.empty() || !a.seeds.empty())) {
        error = "--shifts, --later-shifts and --seeds go with --sweep (use --seed for one seed)";
        return std::nullopt;
    }
    if (a.shifts.empty()) a.shifts = levelcheck::parseNumbers("0-15", 0, 60, "--shifts", error);
    if (a.laterShifts.empty()) a.laterShifts = {0};
    if (a.seeds.empty()) a.seeds = {1, 2, 3};
    // The level list is parsed last, and parseLevels fills error when it refuses.
    a.levels = levelcheck::parseLevels(levels, DataParam::kLevelCount, error);
    if (a.levels.empty()) return std::nullopt;
    if (a.pauses.empty()) {
        error = "--pauses: empty";
        return std::nullopt;
    }
    if (a.jobs == 0) {
        // sysconf returns -1 when it cannot tell; -1 / 2 is 0, which the clamp lifts to 1 job.
        // Four cores give 2 jobs, 32 give 8.
        long cores = ::sysconf(_SC_NPROCESSORS_ONLN);
        a.jobs = static_cast<int>(std::clamp(cores / 2, 1L, 8L));
    }
    return a;
}

// ============================================================== the child: one map's plays

// A finger must find every pin: its touch area at least this wide on the 720 x 1280 screen.
constexpr float kMinTouchPixels = 64.0f;
// The sweep's player looks at the map this many frames after each wait before he presses, as the
// journey test's does; shifts count from there.
constexpr int kLookFrames = 1;

// Writes one message to the parent as one line. dump() without an indent puts no raw line break
// into the text, so pump can split the stream at '\n'. The flush matters because stdout is a pipe
// in a child and would otherwise hold the lines back until the buffer fills.
void emit(const Json& j) {
    std::string s = j.dump() + "\n";
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

Json orderJson(const std::vector<std::string>& pins) { return Json(pins); }

// Looks at the map once with inspectLevel, makes a list of plans for the mode, plays them in turn
// with playLevel, and emits a progress line after each and one report at the end. A map that
// cannot be loaded still returns 0, with the reason in the report's "error"; the parent reads any
// other exit status as a broken player.
int runChild(const Args& a) {
    eng::log::setLevel(a.verbose ? eng::LogLevel::Info : eng::LogLevel::Off);
    Json problems = Json::array();
    // Keeps the first eight error lines for the report. The sink refers to the local array, so
    // both ways out of this function remove it before returning.
    const int sink = eng::log::addSink([&](eng::LogLevel lv, const std::string& line) {
        if (lv >= eng::LogLevel::Error && problems.size() < 8) problems.push_back(line);
    });
    app::PlayerConfig cfg;
    cfg.contentDir = a.contentDir;
    cfg.scene = a.scene;
    cfg.seed = a.seed;
    Json out;
    out["level"] = a.level;
    std::string error;
    // The map's first frames, as the player first sees them: every pin drawn wholly on screen.
    std::vector<std::string> offScreen;
    bool pictured = false;
    // Each call replaces the previous answer, so what counts is the last frame this hook is called
    // for. The picture is saved only while MapController::Instance is set, and pictured tells
    // below whether that worked.
    cfg.onFrame = [&](eng::Engine& e) {
        offScreen = levelcheck::pinsOutOfView(e);
        if (!a.pictureFile.empty() && MapController::Instance) pictured = eng::capture::saveScreen(a.pictureFile);
    };
    auto info = app::inspectLevel(cfg, a.level, error);
    // cfg is used again for the plays, which must not repeat this look at their frames.
    cfg.onFrame = nullptr;
    // A map that loaded but gave no picture is turned into a failed look by dropping info, so both
    // cases leave through the one error report below. When inspectLevel itself failed, its own
    // message is kept.
    if (!a.pictureFile.empty() && info && !pictured) error = "cannot save the map's picture to " + a.pictureFile;
    if (!a.pictureFile.empty() && !pictured) info.reset();
    if (!info) {
        out["error"] = error;
        out["log"] = problems;
        emit(out);
        eng::log::removeSink(sink);
        return 0;
    }
    out["pins"] = info->pins;
    out["sliding"] = info->sliding;
    out["narrowestTouch"] = std::round(info->narrowestTouch);
    // The half pixel makes the test agree with the rounded figure in the report: 63.5 counts as 64
    // and passes, 63.4 fails. A map without pins has nothing to measure.
    if (!info->pins.empty() && info->narrowestTouch < kMinTouchPixels - 0.5f)
        out["error"] = "a pin's touch area is " + std::to_string(static_cast<int>(info->narrowestTouch)) +
                       " px across, less than " + std::to_string(static_cast<int>(kMinTouchPixels));
    // Neither this error nor the one above stops the plays; the parent adds them to the map's
    // errors, which fail it. When both apply, the messages are joined so that the second does not
    // hide the first.
    if (!offScreen.empty()) {
        std::string list;
        for (const auto& n : offScreen) list += (list.empty() ? "" : ", ") + n;
        const std::string msg = "pin drawn outside the view: " + list;
        out["error"] = out.contains("error") ? out["error"].get<std::string>() + "; " + msg : msg;
    }
    out["idea"] = info->idea;
    out["hasSolution"] = info->hasSolution;
    out["solution"] = info->solution;
    out["losing"] = info->losing;

    // One play to make. The child does not judge it: expect is copied into the run, and the parent
    // compares it with the outcome.
    struct Plan {
        std::vector<std::string> order;
        float pause;
        const char* expect;  // "win", "lose" or "any"
        int seed = 0;        // sweep: the engine's seed, and the frames the presses come late
        int shift = 0;
        int later = 0;
    };
    // Filled by one mode only. With the default lists a sweep makes 3 seeds x 16 shifts x 1 later
    // shift = 48 plays; the default check makes one play per pause and one of the losing order, at
    // most 4.
    std::vector<Plan> plans;
    if (!a.pictureFile.empty()) {
        // the sheet's picture is all this child makes
    } else if (a.sweep) {
        // Without a solution there is nothing to sweep; the map fails below for it.
        if (info->hasSolution && !info->solution.empty())
            for (int seed : a.seeds)
                for (int shift : a.shifts)
                    for (int later : a.laterShifts)
                        plans.push_back({info->solution, a.losingPause, "win", seed, shift, later});
    } else if (!a.exhaustive) {
        if (info->hasSolution && !info->solution.empty())
            for (float p : a.pauses) plans.push_back({info->solution, p, "win"});
        if (!info->losing.empty()) plans.push_back({info->losing, a.losingPause, "lose"});
    } else {
        // A sliding pin may be pulled twice: out, and back.
        std::vector<int> uses;
        // uses runs parallel to info->pins, so an index in an order from orderedPulls leads
        // straight back to the pin's name.
        for (const auto& pin : info->pins)
            uses.push_back(std::find(info->sliding.begin(), info->sliding.end(), pin) != info->sliding.end() ? 2 : 1);
        // Every exhaustive child makes the whole list and plays its own slice of it. This relies
        // on the list being the same in each child of a map; otherwise the slices would overlap or
        // leave gaps.
        const auto all = levelcheck::orderedPulls(uses);
        // The limit is written as a difference because from + count can wrap: 12 + SIZE_MAX is 11,
        // and nothing would be played.
        for (std::size_t i = a.from; i < all.size() && i - a.from < a.count; ++i) {
            std::vector<std::string> order;
            for (int idx : all[i]) order.push_back(info->pins[static_cast<size_t>(idx)]);
            plans.push_back({order, a.exhaustivePause, "any"});
        }
        out["from"] = a.from;
        // The length of the whole list, not of this slice; unitDone queues the map's other units
        // from it.
        out["total"] = all.size();
    }
    Json runs = Json::array();
    int runIndex = 0;
    for (const Plan& p : plans) {
        ++runIndex;
        if (!a.captureDir.empty()) {
            double next = 0;
            // next is copied into the hook and, being mutable, keeps its value from frame to
            // frame. Each play gets a new hook starting at 0, so its first frame is saved too. The
            // small tolerance stops rounding in the game time from putting a picture off by one
            // frame.
            cfg.onFrame = [&a, &p, next, runIndex](eng::Engine& e) mutable {
                if (e.time().time + 1e-9 < next) return;
                next = e.time().time + a.captureEvery;
                char name[96];
                // Level 7, second run, at 1.5 s gives lv007-run02-t001.5.png; the zeros keep the
                // files in order when sorted by name.
                std::snprintf(name, sizeof name, "lv%03d-run%02d-t%05.1f.png", a.level, runIndex, e.time().time);
                // A sweep names its pictures by seed and shifts, which say more about a play than
                // its running number.
                if (a.sweep)
                    std::snprintf(name, sizeof name, "lv%03d-seed%d-shift%02d-later%02d-t%05.1f.png", a.level, p.seed,
                                  p.shift, p.later, e.time().time);
                eng::capture::saveScreen(std::filesystem::path(a.captureDir) / name);
            };
        }
        app::PullPlan plan;
        plan.pins = p.order;
        plan.pause = p.pause;
        plan.timeout = a.timeout;
        if (a.sweep) {
            // Shift 0 is the journey test's player: he looks for the pin a frame after each wait.
            cfg.fromMenu = true;
            cfg.seed = static_cast<std::uint64_t>(p.seed);
            // One entry per pull, the first then set apart from the rest. Three pins with shift 3
            // and later 2 give 4, 3, 3. Entry 0 is there because a sweep plans only solutions that
            // are not empty.
            plan.lateFrames.assign(p.order.size(), kLookFrames + p.later);
            plan.lateFrames[0] = kLookFrames + p.shift;
        }
        app::PlayResult r = app::playLevel(cfg, a.level, plan);
        Json run;
        run["order"] = orderJson(p.order);
        run["pause"] = p.pause;
        run["expect"] = p.expect;
        if (a.sweep) {
            run["seed"] = p.seed;
            run["shift"] = p.shift;
            run["later"] = p.later;
        }
        run["outcome"] = app::outcomeName(r.outcome);
        run["seconds"] = std::round(r.seconds * 100.0) / 100.0;
        run["pulled"] = r.pulled;
        if (!r.detail.empty()) run["detail"] = r.detail;
        runs.push_back(run);
        // Tells the parent that one more play is done. The parent takes a line without the key
        // "progress" for the report, so the report must not have that key at its top level.
        emit(Json{{"progress", 1}});
    }
    out["runs"] = runs;
    out["log"] = problems;
    emit(out);
    eng::log::removeSink(sink);
    return 0;
}

// ============================================================== the parent: scheduling

struct Unit {
    // A unit is one child's share of a map: a slice of its orders in exhaustive mode, the whole
    // map in the others.
    int level;
    std::size_t from = 0;
    std::size_t count = SIZE_MAX;
};

// A running player and what has been read from it. buffer holds the start of a line whose end has
// not arrived yet. fd becomes -1 when the output ends, which is pump's sign to collect the
// process.
struct Child {
    pid_t pid;
    int fd;
    Unit unit;
    std::string buffer;
    std::optional<Json> result;
};

// What is known of one map, gathered from all its units. unitDone and failUnit fill it, and the
// one that brings unitsOut to 0 calls complete, which judges the map.
struct LevelReport {
    int level = 0;
    Json info;  // pins, idea, solution, losing from the first result
    Json runs = Json::array();
    std::vector<std::string> errors;
    std::size_t unitsOut = 0;     // units started or queued and not yet back
    std::size_t totalOrders = 0;  // exhaustive: orders of the map
    bool complete = false;
    bool pass = false;
    std::string summary;
    double wallSeconds = 0;
    std::array<int, 4> counts{};  // exhaustive: win, lose, undecided, error
    std::chrono::steady_clock::time_point started;
    bool startedSet = false;
};

// The link gives the full path of the running program, which execv needs because it does not
// search PATH for a bare name. readlink writes no terminator, so one byte of the buffer is kept
// for it. argv0 is the way out when the link cannot be read.
std::string selfPath(const char* argv0) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n > 0) {
        buf[n] = '\0';
        return buf;
    }
    return argv0;
}

// The parent side: a queue of units, at most a_.jobs children working on them, and one report per
// map. Control goes round in run(): spawn starts children, pump reads them and hands finished
// units to unitDone or failUnit, the last unit of a map leads to complete, and finish writes the
// totals. All of it happens in one thread, so the members need no locks.
class Checker {
public:
    Checker(const Args& a, std::string self) : a_(a), self_(std::move(self)), tty_(::isatty(STDOUT_FILENO) == 1) {}

    // Returns the exit code: 0 when all is well, 1 when a map failed or too many maps have no
    // losing order, 2 when a folder or file could not be made.
    int run() {
        if (!a_.sheetFile.empty()) {
            std::error_code ec;
            std::filesystem::path base = std::filesystem::temp_directory_path(ec);
            if (ec) base = "/tmp";
            std::string tmpl = (base / "levelcheck-sheet-XXXXXX").string();
            // mkdtemp puts the real name into the string in place of the six X's, so tmpl is the
            // folder's path afterwards.
            if (!::mkdtemp(tmpl.data())) {
                std::fprintf(stderr, "levelcheck: cannot make a folder for the pictures\n");
                return 2;
            }
            pictureDir_ = tmpl;
        }
        const auto wallStart = std::chrono::steady_clock::now();
        for (int l : a_.levels) {
            reports_[l].level = l;
            // Set before anything is spawned, because a spawn that fails counts this unit back at
            // once through failUnit.
            reports_[l].unitsOut = 1;
            // An exhaustive map starts with its first chunk alone: how many orders it has is known
            // only when that child reports.
            queue_.push_back(Unit{l, 0, a_.exhaustive ? static_cast<std::size_t>(a_.chunk) : SIZE_MAX});
        }
        // Both must be empty to stop, as collecting the last running child can put new units into
        // the queue.
        while (!queue_.empty() || !children_.empty()) {
            while (!queue_.empty() && static_cast<int>(children_.size()) < a_.jobs) {
                spawn(queue_.front());
                queue_.pop_front();
            }
            pump();
            drawProgress();
        }
        clearProgress();
        wall_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return finish();
    }

private:
    // Starts this same program for one unit with its stdout on a pipe. A pipe or fork that fails
    // goes to failUnit, so the map is still completed and reported and the loop does not wait for
    // it.
    void spawn(const Unit& u) {
        int fds[2];
        if (::pipe(fds) != 0) {
            failUnit(u, "cannot make a pipe");
            return;
        }
        LevelReport& rep = reports_[u.level];
        // The clock starts with the map's first child, so time spent waiting in the queue is not
        // counted. Later units of the map leave it alone.
        if (!rep.startedSet) {
            rep.started = std::chrono::steady_clock::now();
            rep.startedSet = true;
        }
        // The child's command line. The strings live in this vector, and the argv array made after
        // the fork only points into them.
        std::vector<std::string> args = {self_,
                                         "--one",
                                         std::to_string(u.level),
                                         "--scene",
                                         a_.scene,
                                         "--timeout",
                                         std::to_string(a_.timeout),
                                         "--pause",
                                         std::to_string(a_.losingPause)};
        // Rebuilds the list in the form parseArgs reads; 0.5 and 1 become "0.500000,1.000000".
        std::string pauses;
        for (float p : a_.pauses) pauses += (pauses.empty() ? "" : ",") + std::to_string(p);
        args.insert(args.end(), {"--pauses", pauses});
        if (!a_.contentDir.empty()) args.insert(args.end(), {"--content-dir", a_.contentDir});
        if (a_.exhaustive)
            args.insert(args.end(),
                        {"--exhaustive", "--from", std::to_string(u.from), "--count", std::to_string(u.count)});
        if (a_.verbose) args.push_back("--verbose");
        if (!a_.sheetFile.empty()) args.insert(args.end(), {"--picture", picturePath(u.level).string()});
        if (a_.sweep)
            args.insert(args.end(), {"--sweep", "--shifts", joined(a_.shifts), "--later-shifts", joined(a_.laterShifts),
                                     "--seeds", joined(a_.seeds)});
        // In a sweep this seed serves only the first look at the map, as each play sets its own
        // from --seeds.
        args.insert(args.end(), {"--seed", std::to_string(a_.seed)});
        if (!a_.captureDir.empty())
            args.insert(args.end(), {"--capture", a_.captureDir, "--capture-every", std::to_string(a_.captureEvery)});
        // From here two processes run this code: the new one goes into the pid == 0 branch and
        // leaves it only through execv or _Exit, while the parent carries on below.
        pid_t pid = ::fork();
        if (pid < 0) {
            ::close(fds[0]);
            ::close(fds[1]);
            failUnit(u, "cannot start a child");
            return;
        }
        if (pid == 0) {
            ::dup2(fds[1], STDOUT_FILENO);
            ::close(fds[0]);
            ::close(fds[1]);
            // Only the JSON on stdout is needed; what children write to stderr would break up the
            // progress line.
            if (!a_.verbose) {
                int devnull = ::open("/dev/null", O_WRONLY);
                if (devnull >= 0) ::dup2(devnull, STDERR_FILENO);
            }
            std::vector<char*> argv;
            for (auto& s : args) argv.push_back(s.data());
            argv.push_back(nullptr);
            ::execv(self_.c_str(), argv.data());
            // Reached only if execv failed. _Exit ends the copy without running the parent's exit
            // handlers or flushing output buffers copied by the fork. The parent then reports
            // status 127 with no report.
            std::_Exit(127);
        }
        ::close(fds[1]);
        // The parent has just closed its copy of the write end. With that still open, read could
        // not tell the end of the child's output, and the child would not be collected.
        children_.push_back(Child{pid, fds[0], u, {}, std::nullopt});
    }

    // Turns a list back into option text, such as 0,1,9, for the child's parser.
    static std::string joined(const std::vector<int>& list) {
        std::string s;
        for (int n : list) s += (s.empty() ? "" : ",") + std::to_string(n);
        return s;
    }

    // One turn of the loop: wait for output, read from each child that has some, then collect
    // those that have ended. Reading and collecting are separate passes because pfds[i] belongs to
    // children_[i], and erasing a child during the first pass would break that match.
    void pump() {
        std::vector<pollfd> pfds;
        for (auto& c : children_) pfds.push_back({c.fd, POLLIN, 0});
        if (pfds.empty()) return;
        // The wait ends after 250 ms even with no output, so the loop neither spins nor hangs;
        // run() just calls again after a timeout or an interrupted wait.
        int n = ::poll(pfds.data(), pfds.size(), 250);
        if (n <= 0) return;
        for (size_t i = 0; i < pfds.size(); ++i) {
            // A closed pipe may show as POLLHUP alone. It still has to be read, since the 0 that
            // read returns is what marks the end.
            if (!(pfds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            Child& c = children_[i];
            char buf[65536];
            ssize_t got = ::read(c.fd, buf, sizeof buf);
            if (got > 0) {
                c.buffer.append(buf, static_cast<size_t>(got));
                size_t nl;
                // A read may bring several lines or part of one. After {"progress":1}, a line
                // break and {"lev, one play is counted and {"lev stays in the buffer for the next
                // turn.
                while ((nl = c.buffer.find('\n')) != std::string::npos) {
                    std::string line = c.buffer.substr(0, nl);
                    c.buffer.erase(0, nl + 1);
                    // The last argument turns exceptions off, so a stray line on stdout that is
                    // not JSON is passed over and does not end the check.
                    Json j = Json::parse(line, nullptr, false);
                    if (j.is_discarded()) continue;
                    if (j.contains("progress"))
                        ++runsDone_;
                    else
                        c.result = std::move(j);
                }
            } else {
                c.fd = -1;
            }
        }
        // i moves on only past children that stay, because erase shifts the next child into the
        // place of the one removed.
        for (size_t i = 0; i < children_.size();) {
            if (children_[i].fd >= 0) {
                ++i;
                continue;
            }
            // Taken out of the list first, as the calls below use its unit and result after the
            // entry is gone.
            Child c = std::move(children_[i]);
            children_.erase(children_.begin() + static_cast<long>(i));
            // The child's output has ended, so this wait is normally short. It also clears the
            // ended process from the system's table.
            int status = 0;
            ::waitpid(c.pid, &status, 0);
            const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
            if (c.result && !clean) {
                // A report followed by a crash or a sanitizer's complaint still fails the map.
                (*c.result)["error"] = WIFSIGNALED(status)
                                           ? "the player died of signal " + std::to_string(WTERMSIG(status))
                                           : "the player exited with " + std::to_string(WEXITSTATUS(status));
            }
            // A report is used even when the player ended badly: its runs are kept, and the error
            // set above fails the map.
            if (c.result) {
                unitDone(c.unit, *c.result);
            } else {
                std::string why = WIFSIGNALED(status) ? "the player died of signal " + std::to_string(WTERMSIG(status))
                                                      : "the player exited with " +
                                                            std::to_string(WEXITSTATUS(status)) + " and no report";
                failUnit(c.unit, why);
            }
        }
    }

    // Counts back a unit that gave no report. If it was an exhaustive map's first unit, the others
    // are not queued, and the map is completed with this error alone.
    void failUnit(const Unit& u, const std::string& why) {
        LevelReport& rep = reports_[u.level];
        rep.errors.push_back(why);
        if (rep.unitsOut > 0) --rep.unitsOut;
        if (rep.unitsOut == 0) complete(rep);
    }

    // Adds one child's report to its map. Units of a map may arrive in any order, apart from the
    // first exhaustive one, which must be back before the others exist.
    void unitDone(const Unit& u, const Json& res) {
        LevelReport& rep = reports_[u.level];
        // The facts of the map are taken once, from the first report; a null info means that none
        // has come yet.
        if (rep.info.is_null()) {
            rep.info = Json::object();
            for (const char* k : {"pins", "sliding", "narrowestTouch", "idea", "hasSolution", "solution", "losing"})
                if (res.contains(k)) rep.info[k] = res[k];
        }
        if (res.contains("error")) rep.errors.push_back(res["error"].get<std::string>());
        // Log lines are added only while the list is shorter than 12, so a noisy map does not
        // flood the output. Errors from the report itself are added without that limit.
        if (res.contains("log"))
            for (const auto& l : res["log"])
                if (rep.errors.size() < 12) rep.errors.push_back("log: " + l.get<std::string>());
        if (res.contains("runs"))
            for (const auto& r : res["runs"]) rep.runs.push_back(r);
        // The first exhaustive unit tells how many orders the map has: queue the rest.
        if (a_.exhaustive && u.from == 0 && res.contains("total")) {
            rep.totalOrders = res["total"].get<std::size_t>();
            // With 30 orders and a chunk of 12 this queues units from 12 and from 24, the last
            // playing 6. It must come before the count goes down below: unitsOut goes from 1 to 3
            // and then to 2, where it would otherwise reach 0 and complete the map after its first
            // chunk.
            for (std::size_t f = u.count; f < rep.totalOrders; f += static_cast<std::size_t>(a_.chunk)) {
                queue_.push_back(Unit{u.level, f, static_cast<std::size_t>(a_.chunk)});
                ++rep.unitsOut;
            }
            expectedRuns_ += rep.totalOrders;
        }
        --rep.unitsOut;
        if (rep.unitsOut == 0) complete(rep);
    }

    static std::string fmt(double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%.1f", v);
        return b;
    }

    // Called when a map's last unit is back: sorts the runs, lets the mode's own function judge
    // them, and prints the map's line. Lines therefore appear in the order maps finish, not by
    // level.
    void complete(LevelReport& rep) {
        rep.complete = true;
        rep.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - rep.started).count();
        // Units finish in varying order, so the runs are sorted to give the same report each time.
        // Comparing expect downwards puts "win" before "lose" before "any"; then come shorter
        // orders, pin names and shorter pauses.
        std::sort(rep.runs.begin(), rep.runs.end(), [](const Json& x, const Json& y) {
            if (x["expect"] != y["expect"]) return x["expect"].get<std::string>() > y["expect"].get<std::string>();
            if (x["order"].size() != y["order"].size()) return x["order"].size() < y["order"].size();
            if (x["order"] != y["order"]) return x["order"] < y["order"];
            if (x["pause"] != y["pause"]) return x["pause"].get<double>() < y["pause"].get<double>();
            // Only a sweep's runs have these keys; elsewhere they all read as 0 and the runs
            // compare equal here.
            auto key = [](const Json& r) {
                return std::array<int, 3>{r.value("seed", 0), r.value("shift", 0), r.value("later", 0)};
            };
            return key(x) < key(y);
        });
        std::string idea = rep.info.is_object() ? rep.info.value("idea", "") : "";
        if (!a_.sheetFile.empty())
            completeSheet(rep);
        else if (a_.exhaustive)
            completeExhaustive(rep);
        else if (a_.sweep)
            completeSweep(rep);
        else
            completeDefault(rep);
        char head[64];
        std::snprintf(head, sizeof head, "level %3d  %s  ", rep.level, rep.pass ? "pass" : "FAIL");
        std::string line = head + rep.summary;
        if (!idea.empty()) line += "  [" + idea + "]";
        // Read after the mode's function has run, since completeExhaustive may add an error of its
        // own.
        for (const auto& e : rep.errors) line += "\n           " + e;
        // The bar stands on the current line without a line break, so it has to be wiped before
        // the map's line is printed.
        clearProgress();
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
        ++levelsDone_;
    }

    // Passes a map that has no errors, has a stored solution that wins at every pause, and loses
    // with its stored losing order. A map without a losing order can still pass; the summary only
    // mentions it.
    void completeDefault(LevelReport& rep) {
        bool ok = rep.errors.empty();
        std::string wins, loses, bad;
        const bool hasSolution =
            rep.info.is_object() && rep.info.value("hasSolution", false) && !rep.info["solution"].empty();
        // Named only when there is no other error: a map that could not be loaded has no solution
        // either, and its own message says why.
        if (!hasSolution && rep.errors.empty()) {
            ok = false;
            bad += " no stored solution;";
        }
        for (const auto& r : rep.runs) {
            const std::string expect = r["expect"], outcome = r["outcome"];
            const std::string secs = fmt(r["seconds"].get<double>());
            if (expect == "win") {
                // The seconds are listed for each pause whatever the outcome, as in "4.2 / 5.7",
                // shortest pause first thanks to the sort in complete. Plays that did not win are
                // spelled out in bad.
                wins += (wins.empty() ? "" : " / ") + secs;
                if (outcome != "win") {
                    ok = false;
                    bad += " solution at pause " + fmt(r["pause"].get<double>()) + " s: " + outcome +
                           (r.contains("detail") ? " (" + r["detail"].get<std::string>() + ")" : "") + ";";
                }
            } else if (expect == "lose") {
                loses = secs;
                if (outcome != "lose") {
                    ok = false;
                    bad += " losing order: " + outcome +
                           (r.contains("detail") ? " (" + r["detail"].get<std::string>() + ")" : "") + ";";
                }
            }
        }
        rep.pass = ok;
        std::string s = "win " + (wins.empty() ? std::string("-") : wins + " s");
        s += loses.empty() ? ", no losing order" : ", lose " + loses + " s";
        s += ", " + std::to_string(rep.runs.size()) + " orders";
        if (!bad.empty()) s += "  --" + bad;
        rep.summary = s;
    }

    void completeSweep(LevelReport& rep) {
        const bool hasSolution =
            rep.info.is_object() && rep.info.value("hasSolution", false) && !rep.info["solution"].empty();
        std::size_t won = 0;
        std::string lost;
        for (const auto& r : rep.runs) {
            if (r["outcome"] == "win") {
                ++won;
                continue;
            }
            // Each lost play is listed with what is needed to repeat it, for example "seed 2 shift
            // 5+1: lose 8.3 s", where +1 is the later shift and is left out when 0.
            lost += " seed " + std::to_string(r["seed"].get<int>()) + " shift " +
                    std::to_string(r["shift"].get<int>()) +
                    (r["later"].get<int>() ? "+" + std::to_string(r["later"].get<int>()) : std::string()) + ": " +
                    r["outcome"].get<std::string>() + " " + fmt(r["seconds"].get<double>()) + " s" +
                    (r.contains("detail") ? " (" + r["detail"].get<std::string>() + ")" : "") + ";";
        }
        // Worked out from the lists and not from the runs received, so a map with plays missing
        // fails just like one with plays lost.
        const std::size_t expected = a_.seeds.size() * a_.shifts.size() * a_.laterShifts.size();
        rep.pass = rep.errors.empty() && hasSolution && won == expected && rep.runs.size() == expected;
        rep.summary = std::to_string(won) + "/" + std::to_string(expected) + " won";
        if (!hasSolution && rep.errors.empty()) rep.summary += "  -- no stored solution";
        if (!lost.empty()) rep.summary += "  --" + lost;
        // Totals over all maps for the closing line in finish.
        sweepPlays_ += rep.runs.size();
        sweepWins_ += won;
    }

    // The child's word is not enough: the picture file must also be there, since writeSheet will
    // be given its path.
    void completeSheet(LevelReport& rep) {
        std::error_code ec;
        rep.pass = rep.errors.empty() && std::filesystem::exists(picturePath(rep.level), ec);
        rep.summary = rep.pass ? "pictured" : "no picture";
        // Only a map that loads and is drawn goes on the sheet; its pins need not pass here.
        if (rep.pass) pictures_.push_back({rep.level, picturePath(rep.level)});
    }

    // spawn tells the child this path and completeSheet looks for the file there, so both must get
    // it from here. pictureDir_ is set only for --sheet.
    std::filesystem::path picturePath(int level) const {
        return std::filesystem::path(pictureDir_) / ("lv" + std::to_string(level) + ".png");
    }

    // Turns the runs into the form figuresOf takes and judges the map by its figures. It needs at
    // least one win, no errors, no undecided full order, and exactly as many runs as the first
    // unit announced, so a chunk that went missing cannot pass unnoticed.
    void completeExhaustive(LevelReport& rep) {
        std::vector<levelcheck::Run> runs;
        for (const auto& r : rep.runs)
            runs.push_back({r["order"].get<std::vector<std::string>>(), r["outcome"].get<std::string>(),
                            r.value("detail", std::string())});
        std::vector<std::string> pins, sliding;
        if (rep.info.is_object()) {
            if (rep.info.contains("pins")) pins = rep.info["pins"].get<std::vector<std::string>>();
            if (rep.info.contains("sliding")) sliding = rep.info["sliding"].get<std::vector<std::string>>();
        }
        const std::string idea = rep.info.is_object() ? rep.info.value("idea", "") : "";
        const levelcheck::MapFigures f = levelcheck::figuresOf(rep.level, idea, pins, sliding, runs);
        // Every order that pulls every pin must end the level: a level left undecided with
        // nothing more to pull is one the player can only abandon.
        rep.pass = rep.errors.empty() && f.wins > 0 && f.errors == 0 && f.fullUndecided == 0 &&
                   rep.runs.size() == rep.totalOrders;
        // snprintf cuts a line that is too long. The strings made inside the call live until it
        // returns, so their c_str() pointers are good for that long.
        char b[200];
        std::snprintf(b, sizeof b,
                      "%zu orders: %zu win, %zu lose, %zu undecided%s; full %zu, %zu win (%.2f), score %.1f, %s s",
                      rep.runs.size(), f.wins, f.losses, f.undecided,
                      f.errors ? (", " + std::to_string(f.errors) + " errors").c_str() : "", f.full, f.fullWins,
                      f.winShare, f.score, fmt(rep.wallSeconds).c_str());
        rep.summary = b;
        if (f.fullUndecided > 0) {
            rep.summary += "  " + std::to_string(f.fullUndecided) + " FULL ORDERS UNDECIDED";
            // Finds one example to show. Orders are compared with the pins as sets, so S S A
            // counts as full for the pins S and A. The runs are sorted, so the first match is a
            // shortest one.
            for (const auto& r : runs)
                if (r.outcome == "timeout" &&
                    std::set<std::string>(r.order.begin(), r.order.end()) ==
                        std::set<std::string>(pins.begin(), pins.end()) &&
                    r.detail.find("cannot be pressed") == std::string::npos) {
                    std::string o;
                    for (const auto& p : r.order) o += (o.empty() ? "" : " ") + p;
                    rep.errors.push_back("undecided 30 s after its last pull: " + o);
                    break;
                }
        }
        // This does not fail the map by itself; finish decides from the whole list whether there
        // are too many such maps.
        if (f.losses == 0 && f.wins > 0) {
            rep.summary += "  NO ORDER LOSES";
            noPuzzle_.push_back(rep.level);
        }
        rep.counts = {static_cast<int>(f.wins), static_cast<int>(f.losses), static_cast<int>(f.undecided),
                      static_cast<int>(f.errors)};
        // Added in the order maps finish; finish sorts them before the report is written.
        figures_.push_back(f);
    }

    // Draws nothing when stdout is not a terminal, so a log file gets no control codes. The
    // carriage return and erase code redraw the bar on the same line.
    void drawProgress() {
        if (!tty_) return;
        const std::size_t total = a_.levels.size();
        const int width = 30;
        double frac = total ? static_cast<double>(levelsDone_) / static_cast<double>(total) : 1.0;
        // Exhaustive maps differ widely in size, so here plays are counted, not maps. The expected
        // number grows as each map's first unit reports, so the bar can move back. Plays are also
        // counted before their map's total is known, hence the limit of 1.
        if (a_.exhaustive && expectedRuns_ > 0)
            frac = std::min(1.0, static_cast<double>(runsDone_) / static_cast<double>(expectedRuns_));
        int filled = static_cast<int>(frac * width);
        // A fraction of 0.5 gives 15 marks and 15 dots; frac must stay within 0 to 1 or the second
        // length would go below zero.
        std::string bar(static_cast<size_t>(filled), '#');
        bar += std::string(static_cast<size_t>(width - filled), '.');
        std::printf("\r\033[K[%s] %zu/%zu maps, %zu plays, %d running", bar.c_str(), levelsDone_, total, runsDone_,
                    static_cast<int>(children_.size()));
        std::fflush(stdout);
        barShown_ = true;
    }
    void clearProgress() {
        if (tty_ && barShown_) {
            std::printf("\r\033[K");
            std::fflush(stdout);
            barShown_ = false;
        }
    }

    // Prints the totals, writes the files asked for and gives the exit code. A file that cannot be
    // written returns 2 at once, ahead of the verdict on the maps.
    int finish() {
        int passed = 0, failed = 0;
        Json levels = Json::array();
        // reports_ is ordered by level, so the JSON lists maps that way whatever order they
        // finished in.
        for (auto& [l, rep] : reports_) {
            (rep.pass ? passed : failed)++;
            // Starts from the map's own facts and adds the verdict beside them; a map without any
            // report starts from an empty object.
            Json j = rep.info.is_object() ? rep.info : Json::object();
            j["level"] = l;
            j["pass"] = rep.pass;
            j["summary"] = rep.summary;
            j["errors"] = rep.errors;
            j["runs"] = rep.runs;
            j["wallSeconds"] = std::round(rep.wallSeconds * 10) / 10;
            if (a_.exhaustive) {
                j["orders"] = rep.totalOrders;
                j["win"] = rep.counts[0];
                j["lose"] = rep.counts[1];
                j["undecided"] = rep.counts[2];
                j["error"] = rep.counts[3];
            }
            levels.push_back(j);
        }
        bool puzzleRuleBroken = false;
        if (a_.exhaustive) {
            std::string list;
            // Up to five maps may have no losing order, and only among levels 1 to 10. Levels 2
            // and 5 are accepted; 2 and 14 are not, and the exit code is then 1 even if every map
            // passed.
            for (int l : noPuzzle_) {
                list += (list.empty() ? "" : ", ") + std::to_string(l);
                if (l > 10) puzzleRuleBroken = true;
            }
            if (noPuzzle_.size() > 5) puzzleRuleBroken = true;
            std::printf("maps where no order loses: %s%s\n", list.empty() ? "none" : list.c_str(),
                        puzzleRuleBroken ? "  (more than 5, or beyond level 10)" : "");
        }
        if (!a_.reportDir.empty()) {
            std::sort(figures_.begin(), figures_.end(), [](const auto& x, const auto& y) { return x.level < y.level; });
            std::string error;
            if (!levelcheck::writeReport(a_.reportDir, figures_, error)) {
                std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
                return 2;
            }
            std::size_t orders = 0, wins = 0, losses = 0, undecided = 0, errors = 0;
            for (const auto& f : figures_) {
                orders += f.orders;
                wins += f.wins;
                losses += f.losses;
                undecided += f.undecided;
                errors += f.errors;
            }
            std::printf("%zu orders: %zu win, %zu lose, %zu undecided, %zu errors\n", orders, wins, losses, undecided,
                        errors);
            // Chapters of 25 maps, so a check of all 125 levels prints five lines.
            for (const auto& c : levelcheck::chaptersOf(figures_, 25))
                std::printf("levels %3d-%3d: median win share %.3f, median score %.2f\n", c.first, c.last,
                            c.medianWinShare, c.medianScore);
            std::printf("report in %s\n", a_.reportDir.c_str());
        }
        if (!a_.sheetFile.empty()) {
            // Pairs compare by level first, which puts the pictures on the sheet in level order.
            std::sort(pictures_.begin(), pictures_.end());
            std::string error;
            const bool ok = levelcheck::writeSheet(a_.sheetFile, pictures_, error);
            std::error_code ec;
            // The small pictures are removed whether or not the sheet was written. Their removal
            // has its own error code, so a failure there changes neither ok nor the message.
            std::filesystem::remove_all(pictureDir_, ec);
            if (!ok) {
                std::fprintf(stderr, "levelcheck: %s\n", error.c_str());
                return 2;
            }
            std::printf("sheet of %zu maps in %s\n", pictures_.size(), a_.sheetFile.c_str());
        }
        if (a_.sweep)
            std::printf("swept %zu maps x %zu shifts x %zu later shifts x %zu seeds: %zu plays, %zu won\n",
                        a_.levels.size(), a_.shifts.size(), a_.laterShifts.size(), a_.seeds.size(), sweepPlays_,
                        sweepWins_);
        std::printf("checked in %s s on %d jobs\n", fmt(wall_).c_str(), a_.jobs);
        std::printf("%d passed, %d failed\n", passed, failed);
        if (!a_.jsonFile.empty()) {
            Json report;
            report["mode"] = a_.exhaustive ? "exhaustive" : a_.sweep ? "sweep" : "default";
            if (a_.sweep) {
                report["shifts"] = a_.shifts;
                report["laterShifts"] = a_.laterShifts;
                report["seeds"] = a_.seeds;
            }
            report["pauses"] = a_.pauses;
            report["pause"] = a_.losingPause;
            report["timeout"] = a_.timeout;
            report["jobs"] = a_.jobs;
            report["wallSeconds"] = std::round(wall_ * 10) / 10;
            report["passed"] = passed;
            report["failed"] = failed;
            if (a_.exhaustive) report["noOrderLoses"] = noPuzzle_;
            report["levels"] = levels;
            std::ofstream out(a_.jsonFile);
            out << report.dump(1) << "\n";
            // Tested after the writing: a file that could not be opened leaves the stream failed
            // too, so one check serves for both.
            if (!out) {
                std::fprintf(stderr, "levelcheck: cannot write %s\n", a_.jsonFile.c_str());
                return 2;
            }
        }
        return failed > 0 || puzzleRuleBroken ? 1 : 0;
    }

    // A reference, so the Args must outlive the Checker; main holds both until it returns.
    const Args& a_;
    std::string self_;
    bool tty_;
    bool barShown_ = false;
    std::deque<Unit> queue_;
    std::vector<Child> children_;
    std::map<int, LevelReport> reports_;
    // runsDone_ counts progress lines in every mode, while expectedRuns_ grows only in exhaustive
    // mode.
    std::size_t levelsDone_ = 0, runsDone_ = 0, expectedRuns_ = 0;
    std::size_t sweepPlays_ = 0, sweepWins_ = 0;
    std::vector<int> noPuzzle_;
    std::vector<levelcheck::MapFigures> figures_;
    std::vector<std::pair<int, std::filesystem::path>> pictures_;
    std::string pictureDir_;
    double wall_ = 0;
};

}  // namespace

// The same program is parent and child: with --one it plays a single map and writes JSON to
// stdout, otherwise it schedules such children. Bad arguments print the reason with the usage text
// and return 2.
int main(int argc, char** argv) {
    std::string error;
    auto a = parseArgs(argc, argv, error);
    if (!a) {
        std::fprintf(stderr, "levelcheck: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    if (a->one) return runChild(*a);
    ::signal(SIGPIPE, SIG_IGN);
    Checker c(*a, selfPath(argv[0]));
    return c.run();
}
