// The game binary as a phone treats it: killed without warning, or held to a file-size limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "level/MapController.h"
#include "support/test_engine.h"

namespace {

using testing_support::TempDir;
using Clock = std::chrono::steady_clock;

struct Child {
    pid_t pid = -1;
    int out = -1;  // its stdout
};

// Starts the game with these arguments; stderr goes to `errFile`, or with stdout when empty (a
// file-size limit holds for a log file too). `fileLimit` >= 0 sets that limit first, as a
// shell's ulimit would.
Child start(const std::vector<std::string>& args, const std::filesystem::path& errFile, long fileLimit = -1) {
    int pipeFd[2];
    if (pipe(pipeFd) != 0) return {};
    pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFd[1], 1);
        close(pipeFd[0]);
        close(pipeFd[1]);
        int err = errFile.empty() ? 1 : ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err >= 0) dup2(err, 2);
        if (fileLimit >= 0) {
            rlimit r{static_cast<rlim_t>(fileLimit), static_cast<rlim_t>(fileLimit)};
            setrlimit(RLIMIT_FSIZE, &r);
        }
        std::vector<char*> argv;
        std::string bin = PINFOLD_BINARY;
        argv.push_back(bin.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(bin.c_str(), argv.data());
        _exit(127);
    }
    close(pipeFd[1]);
    return {pid, pipeFd[0]};
}

// Reads the child's stdout until a line holds `needle`, or the time is up.
bool waitForLine(const Child& c, const std::string& needle, double seconds) {
    std::string buf;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    fcntl(c.out, F_SETFL, O_NONBLOCK);
    while (Clock::now() < end) {
        char chunk[4096];
        ssize_t n = read(c.out, chunk, sizeof chunk);
        if (n > 0) {
            buf.append(chunk, static_cast<size_t>(n));
            if (buf.find(needle) != std::string::npos) return true;
        } else if (n == 0) {
            return false;
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    return false;
}

// Everything the child writes until it ends.
std::string readToEnd(const Child& c) {
    std::string all;
    char chunk[4096];
    for (ssize_t n; (n = read(c.out, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
    return all;
}

int finish(Child& c) {
    int status = 0;
    waitpid(c.pid, &status, 0);
    close(c.out);
    return status;
}

std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

int count(const std::string& text, const std::string& needle) {
    int n = 0;
    for (size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1)) ++n;
    return n;
}

void writeStore(const TempDir& d, const nlohmann::json& ints) {
    d.write("prefs.json", nlohmann::json{{"ints", ints}, {"strings", {{"username", "Quenwyl"}}}}.dump(1));
}

eng::PrefStore onDisk(const TempDir& d) {
    eng::PrefStore s(d.path() / "prefs.json");
    s.load();
    return s;
}

// A swipe on the stored solution's pin of `level`, as screen presses the script replays.
std::string solutionScript(int level) {
    std::string error;
    auto info = app::inspectLevel({}, level, error);
    EXPECT_TRUE(info && info->solution.size() == 1) << error;
    if (!info || info->solution.empty()) return "";
    testing_support::TestEngine t;
    DataParam::currentlevel = level - 1;
    DataParam::tutorial = 2;
    t->prefs().setInt(DataParam::TUTORIAL, 2);
    EXPECT_TRUE(t->loadSceneNow("PlayGame"));
    for (int i = 0; i < 60 && !MapController::Instance; ++i) t->frame(t->settings().headlessFrameTime);
    t->runFrames(2);
    eng::GameObject* pin =
        MapController::Instance ? MapController::Instance->gameObject().find(info->solution[0]) : nullptr;
    EXPECT_NE(pin, nullptr);
    if (!pin) return "";
    auto at = app::pressPointOf(*t.engine, *pin);
    EXPECT_TRUE(at.has_value());
    if (!at) return "";
    const eng::Vec2 dir = pin->tag == "KeyTop"      ? eng::Vec2{0, 1}
                          : pin->tag == "KeyBottom" ? eng::Vec2{0, -1}
                          : pin->tag == "KeyLeft"   ? eng::Vec2{-1, 0}
                                                    : eng::Vec2{1, 0};
    const eng::Vec2 from = eng::Camera::main(*t.engine)->worldToScreen(*at);
    std::string script = "1.0 down " + std::to_string(from.x) + " " + std::to_string(from.y) + "\n";
    for (int i = 1; i <= 6; ++i) {
        const eng::Vec2 p = from + dir * (30.0f * static_cast<float>(i));
        script += std::to_string(1.0 + 0.02 * i) + " move " + std::to_string(p.x) + " " + std::to_string(p.y) + "\n";
    }
    const eng::Vec2 to = from + dir * 200.0f;
    script += "1.2 up " + std::to_string(to.x) + " " + std::to_string(to.y) + "\n";
    return script;
}

// Won, then killed before the player touches anything: the next start has the gold and the level.
TEST(KilledGame, AWinSurvivesAKillRightAfterIt) {
    TempDir d;
    const std::string script = solutionScript(2);
    ASSERT_FALSE(script.empty());
    const auto scriptFile = d.write("win.txt", script);
    writeStore(d, {{"currentlevel", 1}, {"processingame", 0}, {"counthealth", 3}, {"gold", 50}, {"tutorial", 2}});
    Child game = start({"--headless", "--scene", "PlayGame", "--data-dir", d.path().string(), "--input",
                        scriptFile.string(), "--events", "--seconds", "100000"},
                       d.path() / "run1.err");
    ASSERT_GT(game.pid, 0);
    const bool won = waitForLine(game, "win_level_2", 60);
    // The save follows the win at once; give it a moment before the kill either way.
    const auto end = Clock::now() + std::chrono::seconds(3);
    while (won && Clock::now() < end && onDisk(d).getInt("gold") == 50)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    kill(game.pid, SIGKILL);
    const int status = finish(game);
    ASSERT_TRUE(won) << readAll(d.path() / "run1.err");
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed, not ended by itself";

    Child again = start({"--headless", "--scene", "MainMenu", "--data-dir", d.path().string(), "--frames", "30"},
                        d.path() / "run2.err");
    const int status2 = finish(again);
    ASSERT_TRUE(WIFEXITED(status2) && WEXITSTATUS(status2) == 0) << readAll(d.path() / "run2.err");
    auto s = onDisk(d);
    EXPECT_EQ(s.getInt("gold", -1), 50 + 105) << "level 2 pays 105";
    EXPECT_EQ(s.getInt("currentlevel", -1), 2) << "level 3 is next";
    EXPECT_EQ(s.getInt("processingame", -1), 1);
    EXPECT_EQ(s.getInt("counthealth", -1), 3);
}

// The quit's save is written off the frame: the game still ends only once it is on disk. A
// fresh store has nothing on disk before that save.
TEST(EndedGame, TheQuitSaveIsOnDiskWhenTheProcessEnds) {
    for (const char* scene : {"MainMenu", "PlayGame"}) {
        SCOPED_TRACE(scene);
        TempDir d;
        Child game = start({"--headless", "--scene", scene, "--data-dir", d.path().string(), "--frames", "20"},
                           d.path() / "run.err");
        ASSERT_GT(game.pid, 0);
        const int status = finish(game);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << readAll(d.path() / "run.err");
        auto s = onDisk(d);
        EXPECT_EQ(s.getString("username"), "Quenwyl");
        EXPECT_EQ(s.getInt("counthealth", -1), 3);
        EXPECT_FALSE(std::filesystem::exists(d.path() / "prefs.json.tmp")) << "no save left half done";
    }
}

// Under a file-size limit every write fails: the game plays on, says so once per file, and the
// store on disk is the one it started with.
TEST(LimitedGame, AFileSizeLimitNeitherKillsTheGameNorTouchesTheStore) {
    TempDir d;
    writeStore(d, {{"currentlevel", 4}, {"processingame", 1}, {"counthealth", 2}, {"gold", 50}, {"tutorial", 2}});
    const std::string before = readAll(d.path() / "prefs.json");
    Child game =
        start({"--headless", "--scene", "PlayGame", "--data-dir", d.path().string(), "--frames", "300"}, {}, 0);
    ASSERT_GT(game.pid, 0);
    const std::string err = readToEnd(game);
    const int status = finish(game);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WEXITSTATUS(status), 0) << err;
    EXPECT_EQ(readAll(d.path() / "prefs.json"), before);
    EXPECT_EQ(count(err, "preferences: cannot write"), 1) << err;
    EXPECT_EQ(count(err, "analytics: cannot write"), 1) << err;
}

}  // namespace
