// The game run as a player or a script runs it, fed damaged and extreme input: each run must
// end on its own within a minute and under 4 GB, with no signal, saying what is wrong; a bad
// flag exits with status 2, anything else plays on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "support/test_engine.h"

namespace {
namespace fs = std::filesystem;
using testing_support::TempDir;

struct GameRun {
    int status = -1;      // exit status, when it exited
    int signal = 0;       // the signal that ended it, if one did
    bool killed = false;  // stopped by us: over the time or memory limit
    std::string output;   // stdout and stderr
    double seconds = 0;
    long peakMb = 0;
};

constexpr double kTimeLimit = 60;
constexpr long kMemoryLimitMb = 4096;

long residentMb(pid_t pid) {
    std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

GameRun runGame(const std::vector<std::string>& args, const fs::path& scratch) {
    const fs::path out = scratch / "output.txt";
    GameRun r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f || dup2(fileno(stdout), STDERR_FILENO) < 0) _exit(127);
        std::vector<std::string> all = {PINFOLD_BINARY};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int ws = 0;
    while (true) {
        pid_t done = waitpid(pid, &ws, WNOHANG);
        if (done == pid) break;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const long mb = residentMb(pid);
        r.peakMb = std::max(r.peakMb, mb);
        if (r.seconds > kTimeLimit || mb > kMemoryLimitMb) {
            r.killed = true;
            kill(pid, SIGKILL);
            waitpid(pid, &ws, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (WIFEXITED(ws)) r.status = WEXITSTATUS(ws);
    if (WIFSIGNALED(ws)) r.signal = WTERMSIG(ws);
    std::ifstream in(out);
    r.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// A content folder that is the game's own, but for the files a case replaces.
void overlayContent(const fs::path& dir) {
    const fs::path real = testing_support::gameContent();
    fs::create_directories(dir);
    for (const auto& e : fs::directory_iterator(real)) {
        if (e.path().filename() == "Map" || e.path().filename() == "Prefab") {
            fs::create_directories(dir / e.path().filename());
            for (const auto& f : fs::directory_iterator(e.path()))
                fs::create_symlink(f.path(), dir / e.path().filename() / f.path().filename());
        } else {
            fs::create_symlink(e.path(), dir / e.path().filename());
        }
    }
}

void replaceFile(const fs::path& dir, const std::string& rel, const std::string& text) {
    fs::remove(dir / rel);
    std::ofstream(dir / rel, std::ios::binary) << text;
}

std::string readReal(const std::string& rel) {
    std::ifstream in(testing_support::gameContent() / rel, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Level 1's map with the gold and the hero's spawn point out at 1e39 (infinity as a float).
std::string mapWithFarGold() {
    std::string map = readReal("Map/Map1-lv1.json");
    for (const char* name : {"\"gold\"", "\"SpawnHero\""}) {
        const auto at = map.find("\"name\": " + std::string(name));
        const auto pos = map.find("\"position\"", at);
        const auto end = map.find(']', pos);
        map.replace(pos, end + 1 - pos, "\"position\": [1e39, 1e39]");
    }
    return map;
}

std::string nested(int depth) {
    std::string s = "{\"name\": \"Map1-lv1\", \"children\": [";
    for (int i = 0; i < depth; ++i) s += "{\"name\": \"a\", \"children\": [";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// A template holding `copies` of `inner` (or of itself when inner is empty).
std::string fanOut(const std::string& name, int copies, const std::string& inner) {
    std::string s = "{\"name\": \"" + name + "\", \"children\": [";
    for (int i = 0; i < copies; ++i)
        s += std::string(i ? "," : "") + "{\"name\": \"c" + std::to_string(i) + "\", \"template\": \"Prefab/" +
             (inner.empty() ? name : inner) + "\"}";
    return s + "]}";
}

struct Case {
    const char* name;
    std::function<std::vector<std::string>(const fs::path& dir)> setUp;  // returns the flags
    int status;                                                          // the exit status asked for
    const char* says;                                                    // must appear in the output
};

std::vector<std::string> playLevel(const fs::path& dir, std::vector<std::string> extra = {}) {
    std::vector<std::string> a = {"--headless",           "--scene", "PlayGame", "--seconds", "4", "--data-dir",
                                  (dir / "data").string()};
    if (fs::exists(dir / "content")) a.insert(a.end(), {"--content-dir", (dir / "content").string()});
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
}

std::vector<std::string> withScript(const fs::path& dir, const std::string& script) {
    std::ofstream(dir / "play.input") << script;
    return playLevel(dir, {"--input", (dir / "play.input").string()});
}

std::vector<std::string> withMap(const fs::path& dir, const std::string& map) {
    overlayContent(dir / "content");
    replaceFile(dir / "content", "Map/Map1-lv1.json", map);
    return playLevel(dir);
}

const Case kCases[] = {
    // Far presses: the cast from them finds nothing; beyond a float the script is refused.
    {"PressFarOffTheMap", [](const fs::path& d) { return withScript(d, "1 down world 3e11 5\n1.1 up world 3e11 5\n"); },
     0, "pinfold: ran "},
    {"PressAtInfinity", [](const fs::path& d) { return withScript(d, "0.5 key Escape\n1 down world 1e39 1e39\n"); }, 2,
     "play.input:2: '1e39 1e39' is outside the range of a point"},
    // Non-finite content: the object is left out, the rest of the level is built.
    {"GoldAtInfinity", [](const fs::path& d) { return withMap(d, mapWithFarGold()); }, 0,
     "Map1-lv1.json: Map1-lv1/gold: position[0]: 1e+39 is not a finite number; the object is left out"},
    // Deep content is refused before anything walks it.
    {"DeepChildren", [](const fs::path& d) { return withMap(d, nested(100000)); }, 0,
     "Map1-lv1.json: nested deeper than 64 levels"},
    // A template holding copies of itself, and one that fans out without a cycle.
    {"SelfIncludingTemplate",
     [](const fs::path& d) {
         auto a = withMap(d, fanOut("Map1-lv1", 1, "Fan"));
         replaceFile(d / "content", "Prefab/Fan.json", fanOut("Fan", 4, ""));
         return a;
     },
     0, "Fan.json: Fan/c0: template: nested too deeply"},
    {"TemplateFanOut",
     [](const fs::path& d) {
         auto a = withMap(d, fanOut("Map1-lv1", 30, "FanA"));
         replaceFile(d / "content", "Prefab/FanA.json", fanOut("FanA", 30, "FanB"));
         replaceFile(d / "content", "Prefab/FanB.json", fanOut("FanB", 30, "WaterParticle"));
         return a;
     },
     0, "expands to more than 20000 objects"},
    {"EmitterFlood",
     [](const fs::path& d) {
         return withMap(d, R"({"name": "Map1-lv1", "children": [{"name": "Flood", "components": [{"type":
             "FluidEmitter", "particleTemplate": "Prefab/WaterParticle", "count": 100000000}]}]})");
     },
     0, "count 100000000 is more than the 1000 particles one emitter may make"},
    // Flags that would run forever.
    {"SecondsNan",
     [](const fs::path& d) {
         return playLevel(d, {"--seconds", "nan"});
     },
     2, "--seconds: expected seconds from 0 to 1000000, got 'nan'"},
    {"CaptureEveryTiny",
     [](const fs::path& d) {
         return playLevel(d, {"--capture-every", "1e-300", (d / "shots").string()});
     },
     2, "--capture-every: expected seconds from 0.001 to 1000000, got '1e-300'"},
    // The input script: not a directory, not a huge file (sparse, so the test stays cheap).
    {"ScriptIsADirectory",
     [](const fs::path& d) {
         fs::create_directories(d / "dir.input");
         return playLevel(d, {"--input", (d / "dir.input").string()});
     },
     2, "dir.input: the input script is not a regular file (it is a directory)"},
    {"ScriptOfAGigabyte",
     [](const fs::path& d) {
         const fs::path f = d / "big.input";
         std::ofstream(f) << "# comments\n";
         fs::resize_file(f, 1ull << 30);
         return playLevel(d, {"--input", f.string()});
     },
     2, "big.input: the input script is larger than 16 MB"},
    // The store: a directory in its place, a key of both kinds.
    {"StoreIsADirectory",
     [](const fs::path& d) {
         fs::create_directories(d / "data" / "prefs.json");
         return playLevel(d);
     },
     0, "prefs.json: is a directory, not a file"},
    {"StoreKeyOfBothKinds",
     [](const fs::path& d) {
         fs::create_directories(d / "data");
         std::ofstream(d / "data" / "prefs.json") << R"({"ints": {"gold": 7}, "strings": {"gold": "seven"}})";
         return playLevel(d);
     },
     0, "prefs.json: entry \"gold\" is both an integer and a string; the string \"seven\" is left out"},
};

class DamagedInput : public ::testing::TestWithParam<Case> {};

TEST_P(DamagedInput, EndsInTimeWithAClearErrorAndNoSignal) {
    TempDir dir;
    const Case& c = GetParam();
    GameRun r = runGame(c.setUp(dir.path()), dir.path());
    EXPECT_FALSE(r.killed) << "over " << kTimeLimit << " s or " << kMemoryLimitMb << " MB: " << r.seconds << " s, "
                           << r.peakMb << " MB";
    EXPECT_EQ(r.signal, 0) << r.output.substr(r.output.size() > 2000 ? r.output.size() - 2000 : 0);
    EXPECT_EQ(r.status, c.status) << r.output.substr(0, 2000);
    EXPECT_NE(r.output.find(c.says), std::string::npos) << "no \"" << c.says << "\" in:\n" << r.output.substr(0, 4000);
}

INSTANTIATE_TEST_SUITE_P(Faults, DamagedInput, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
