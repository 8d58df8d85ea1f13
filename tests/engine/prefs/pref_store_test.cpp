#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>

#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "support/test_engine.h"

using eng::PrefStore;
using testing_support::TempDir;

namespace {

TEST(PrefStore, RoundTripAndMissingKeys) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    {
        PrefStore s(file);
        s.load();
        EXPECT_EQ(s.getInt("missing"), 0);
        EXPECT_EQ(s.getString("missing"), "");
        EXPECT_FALSE(s.hasKey("missing"));
        s.setInt("gold", -7);
        s.setInt("big", 2147483647);
        s.setString("username", "Quenwyl \"q\" \n");
        s.setInt("gone", 1);
        s.deleteKey("gone");
        // Unsaved changes are not on disk.
        PrefStore other(file);
        other.load();
        EXPECT_FALSE(other.hasKey("gold"));
        ASSERT_TRUE(s.save());
    }
    PrefStore s(file);
    s.load();
    EXPECT_EQ(s.getInt("gold"), -7);
    EXPECT_EQ(s.getInt("big"), 2147483647);
    EXPECT_EQ(s.getString("username"), "Quenwyl \"q\" \n");
    EXPECT_FALSE(s.hasKey("gone"));
    EXPECT_TRUE(s.hasKey("username"));
}

// A damaged file falls back to the backup (the save before), else to an empty store; one log line.
TEST(PrefStore, DamagedFileFallsBackToBackupThenEmpty) {
    // Too big to be ours: refused unread, however valid.
    const std::string huge = "{\"ints\":{\"gold\":5},\"strings\":{\"pad\":\"\"}}" + std::string(1100000, ' ');
    const std::string damaged[] = {"{\"ints\":{\"gold\":5},\"str", "[1,2,3]", "", "{\"other\":{}}", "\"ints\"", huge};
    for (const std::string& text : damaged) {
        TempDir d;
        auto file = d.path() / "prefs.json";
        PrefStore s(file);
        s.setInt("gold", 1);
        ASSERT_TRUE(s.save());
        s.setInt("gold", 2);
        ASSERT_TRUE(s.save());
        std::ofstream(file, std::ios::trunc) << text;
        eng::LogCapture log;
        PrefStore r(file);
        r.load();
        EXPECT_EQ(r.getInt("gold"), 1) << text.substr(0, 40);
        EXPECT_EQ(log.count("preferences"), 1) << text.substr(0, 40);
        // With the backup damaged too, the store starts empty.
        std::ofstream(file.string() + ".bak", std::ios::trunc) << text;
        PrefStore e(file);
        e.load();
        EXPECT_FALSE(e.hasKey("gold")) << text.substr(0, 40);
    }
}

// A process killed at random moments while saving leaves the last or the previous complete save.
TEST(PrefStore, KilledWhileSavingNeverLeavesAMixOrNothing) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    std::mt19937 rng(1234);
    int lastSeen = -1;
    const std::string pad(2000, 'x');
    for (int round = 0; round < 60; ++round) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(ready[0]);
            eng::log::setLevel(eng::LogLevel::Off);
            PrefStore s(file);
            s.load();
            int i = s.getInt("counter") + 1;
            for (bool first = true;; first = false, ++i) {
                s.setInt("counter", i);
                s.setString("check", std::to_string(i) + pad + std::to_string(i));
                for (int k = 0; k < 20; ++k) s.setInt("k" + std::to_string(k), i * 31 + k);
                s.save();
                if (first) {
                    char c = 1;
                    (void)!write(ready[1], &c, 1);
                }
            }
        }
        close(ready[1]);
        char c;
        ASSERT_EQ(read(ready[0], &c, 1), 1);
        close(ready[0]);
        usleep(std::uniform_int_distribution<int>(0, 4000)(rng));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        PrefStore r(file);
        r.load();
        ASSERT_TRUE(r.hasKey("counter")) << "round " << round;
        int n = r.getInt("counter");
        EXPECT_EQ(r.getString("check"), std::to_string(n) + pad + std::to_string(n)) << "round " << round;
        for (int k = 0; k < 20; ++k) EXPECT_EQ(r.getInt("k" + std::to_string(k)), n * 31 + k);
        // The child's first save in this round completed, so progress never goes back.
        EXPECT_GT(n, lastSeen) << "round " << round;
        lastSeen = n;
    }
}

TEST(PrefStore, DataDirectoryFollowsXdg) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string keep = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(PrefStore::defaultDataDir("somegame"), std::filesystem::path("/tmp/xdg-test/somegame"));
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_NE(PrefStore::defaultDataDir("somegame"), std::filesystem::path("relative/not/allowed/somegame"));
    if (old) setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else unsetenv("XDG_DATA_HOME");
}

}  // namespace
