#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/worker_wakes.h"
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

// A store file of one bad entry between good ones, in either section.
std::string withEntry(const std::string& section, const std::string& entry) {
    std::string ints = "\"level\": 3";
    std::string strings = "\"name\": \"Quen\"";
    (section == "ints" ? ints : strings) += ", " + entry;
    return "{\"ints\": {" + ints + "}, \"strings\": {" + strings + "}}";
}

// One bad entry costs that entry alone: the ones beside it are kept, one line names it and its
// value, and the key is marked damaged so the game can put its own first value there.
TEST(PrefStore, ABadEntryIsLeftOutAloneWithOneLineNamingKeyAndValue) {
    struct Case {
        const char* what;
        const char* section;
        std::string entry;
        std::string key;
        std::string shownValue;  // what the line must show of the value
    };
    const std::string longText(5000, 'q');
    const std::string deep = std::string(200000, '[') + std::string(200000, ']');
    const Case cases[] = {
        {"beyond 32 bits", "ints", "\"gold\": 99999999999", "gold", "99999999999"},
        {"below 32 bits", "ints", "\"gold\": -2147483649", "gold", "-2147483649"},
        {"a fraction", "ints", "\"gold\": 12.5", "gold", "12.5"},
        {"text", "ints", "\"gold\": \"50\"", "gold", "\"50\""},
        {"a bool", "ints", "\"gold\": true", "gold", "true"},
        {"null", "ints", "\"gold\": null", "gold", "null"},
        {"deeply nested", "ints", "\"gold\": " + deep, "gold", "array"},
        {"a number as text entry", "strings", "\"lasttimeheart\": 5", "lasttimeheart", "5"},
        {"text over 4 KB", "strings", "\"lasttimeheart\": \"" + longText + "\"", "lasttimeheart", "5000 bytes"},
        {"a key over 4 KB", "ints", "\"" + longText + "\": 1", longText, "characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        auto file = d.write("prefs.json", withEntry(c.section, c.entry));
        eng::LogCapture log;
        PrefStore s(file);
        s.load();
        EXPECT_EQ(s.getInt("level"), 3);
        EXPECT_EQ(s.getString("name"), "Quen");
        EXPECT_FALSE(s.hasKey(c.key));
        EXPECT_TRUE(s.isDamaged(c.key));
        ASSERT_EQ(log.lines().size(), 1u);
        const std::string& line = log.lines()[0];
        EXPECT_NE(line.find(c.key.substr(0, 20)), std::string::npos) << line;
        EXPECT_NE(line.find(c.shownValue), std::string::npos) << line;
        EXPECT_LT(line.size(), 300u) << "a huge value is not copied into the log";
        // Set again, the key is whole and no longer damaged.
        s.setInt(c.key, 9);
        EXPECT_FALSE(s.isDamaged(c.key));
    }
}

TEST(PrefStore, AKeyInBothSectionsKeepsTheIntegerWithOneLine) {
    TempDir d;
    auto file = d.write("prefs.json", "{\"ints\": {\"gold\": 40}, \"strings\": {\"gold\": \"forty\"}}");
    eng::LogCapture log;
    PrefStore s(file);
    s.load();
    EXPECT_EQ(s.getInt("gold"), 40);
    EXPECT_EQ(s.getString("gold"), "");
    EXPECT_FALSE(s.isDamaged("gold"));
    EXPECT_EQ(log.count("gold"), 1);
}

// The damaged main file goes aside; the backup stays the last good save.
TEST(PrefStore, ADamagedMainFileIsKeptAsideAndNeverBecomesTheBackup) {
    const std::string damaged[] = {"{\"ints\":{\"gold\":5},\"str", withEntry("ints", "\"gold\": 12.5")};
    for (bool background : {false, true})
        for (const std::string& text : damaged) {
            SCOPED_TRACE(text + (background ? " (in the background)" : ""));
            TempDir d;
            auto file = d.path() / "prefs.json";
            {
                PrefStore s(file);
                s.setInt("gold", 1);
                ASSERT_TRUE(s.save());
                s.setInt("gold", 2);
                ASSERT_TRUE(s.save());
            }
            const auto readAll = [](const std::filesystem::path& p) {
                std::ifstream in(p, std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            };
            const std::string goodBackup = readAll(file.string() + ".bak");
            std::ofstream(file, std::ios::trunc) << text;
            PrefStore s(file);
            s.writeInBackground(background);
            {
                eng::LogCapture quiet;
                s.load();
            }
            s.setInt("gold", 3);
            ASSERT_TRUE(s.save());
            ASSERT_TRUE(s.flush());
            EXPECT_EQ(readAll(file.string() + ".bak"), goodBackup);
            EXPECT_EQ(readAll(file.string() + ".damaged"), text);
            PrefStore r(file);
            r.load();
            EXPECT_EQ(r.getInt("gold"), 3);
            // A good main file becomes the backup again on the next save.
            r.setInt("gold", 4);
            ASSERT_TRUE(r.save());
            PrefStore b(file.string() + ".bak");
            b.load();
            EXPECT_EQ(b.getInt("gold"), 3);
        }
}

// What a save that died between its renames leaves: the complete new content in the temporary
// file. It is used when the main file cannot be, and only when it is whole.
TEST(PrefStore, ACompleteTemporaryFileIsUsedWhenTheMainFileCannotBe) {
    auto text = [&](int gold) { return "{\"ints\":{\"gold\":" + std::to_string(gold) + "},\"strings\":{}}"; };
    const std::string truncated = "{\"ints\":{\"gold\":77},\"stri";
    struct Case {
        const char* what;
        std::string main, bak, tmp;   // empty: no such file
        int mainAge, bakAge, tmpAge;  // seconds before now
        int want;                     // -1: empty store
    };
    const Case cases[] = {
        {"damaged main, older backup, newer complete save", truncated, text(1), text(3), 10, 20, 5, 3},
        {"main gone, a complete save", "", "", text(3), 0, 0, 5, 3},
        {"main gone, backup newer than the save", "", text(1), text(3), 0, 5, 10, 1},
        {"good main, newer complete save not yet renamed", text(2), text(1), text(3), 10, 20, 5, 2},
        {"damaged main, torn save, good backup", truncated, text(1), truncated, 10, 20, 5, 1},
        {"damaged main and backup, an older complete save", truncated, truncated, text(3), 5, 10, 20, 3},
        {"everything torn", truncated, truncated, truncated, 5, 10, 20, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir d;
        const auto now = std::filesystem::file_time_type::clock::now();
        auto put = [&](const std::string& name, const std::string& body, int age) {
            if (body.empty()) return;
            auto p = d.write(name, body);
            std::filesystem::last_write_time(p, now - std::chrono::seconds(age));
        };
        put("prefs.json", c.main, c.mainAge);
        put("prefs.json.bak", c.bak, c.bakAge);
        put("prefs.json.tmp", c.tmp, c.tmpAge);
        PrefStore s(d.path() / "prefs.json");
        {
            eng::LogCapture quiet;
            s.load();
        }
        if (c.want < 0)
            EXPECT_FALSE(s.hasKey("gold"));
        else
            EXPECT_EQ(s.getInt("gold", -1), c.want);
    }
}

TEST(PrefStore, ALoadOverADamagedFileWithoutBackupStartsEmptyEvenAfterHoldingEntries) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    PrefStore s(file);
    s.setInt("gold", 5);
    s.setString("name", "Quen");
    std::ofstream(file, std::ios::trunc) << "{\"ints\":";
    eng::LogCapture log;
    s.load();
    EXPECT_FALSE(s.hasKey("gold"));
    EXPECT_FALSE(s.hasKey("name"));
    EXPECT_TRUE(s.ints().empty());
    EXPECT_TRUE(s.strings().empty());
    EXPECT_EQ(log.count("empty store"), 1);
}

TEST(PrefStore, AKeyHoldsOneTypeAtATimeAlsoOnDisk) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    PrefStore s(file);
    s.setString("k", "text");
    s.setInt("k", 5);
    EXPECT_EQ(s.getString("k", "none"), "none");
    EXPECT_EQ(s.getInt("k"), 5);
    EXPECT_EQ(s.strings().count("k"), 0u);
    s.setString("j", "a");
    s.setInt("j", 1);
    s.setString("j", "b");
    EXPECT_EQ(s.ints().count("j"), 0u);
    ASSERT_TRUE(s.save());
    PrefStore r(file);
    r.load();
    EXPECT_EQ(r.getInt("k"), 5);
    EXPECT_EQ(r.strings().count("k"), 0u);
    EXPECT_EQ(r.getString("j"), "b");
    EXPECT_EQ(r.ints().count("j"), 0u);
}

TEST(PrefStore, TooLongTextIsRefusedAndTheOldValueKept) {
    TempDir d;
    PrefStore s(d.path() / "prefs.json");
    ASSERT_TRUE(s.setString("name", "Quen"));
    eng::LogCapture log;
    EXPECT_FALSE(s.setString("name", std::string(PrefStore::kMaxStringBytes + 1, 'x')));
    EXPECT_EQ(s.getString("name"), "Quen");
    EXPECT_EQ(log.count("name"), 1);
    EXPECT_TRUE(s.setString("name", std::string(PrefStore::kMaxStringBytes, 'x')));
}

// A store grown past what a load accepts is not written: the last file stays readable.
TEST(PrefStore, AStoreTooBigToLoadIsNotWritten) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    PrefStore s(file);
    s.setInt("gold", 1);
    ASSERT_TRUE(s.save());
    const std::string block(PrefStore::kMaxStringBytes, 'x');
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(s.setString("pad" + std::to_string(i), block));
    eng::LogCapture log;
    EXPECT_FALSE(s.save());
    EXPECT_EQ(log.count("preferences"), 1);
    PrefStore r(file);
    r.load();
    EXPECT_EQ(r.getInt("gold"), 1);
    EXPECT_FALSE(r.hasKey("pad0"));
}

// A disk that refuses writes: each save fails, the file stays as it was, one line says so.
// Written in the background the save is taken and the failure shows in the flush.
TEST(PrefStore, AFailingWriteIsLoggedOnceAndLeavesTheFileAsItWas) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
        TempDir d;
        auto file = d.path() / "prefs.json";
        PrefStore s(file);
        s.writeInBackground(background);
        auto saved = [&] {
            const bool taken = s.save();
            return background ? taken && s.flush() : taken;
        };
        s.setInt("gold", 1);
        ASSERT_TRUE(saved());
        // The temporary file's place taken by a folder makes every write fail.
        std::filesystem::create_directories(file.string() + ".tmp/in-the-way");
        eng::LogCapture log;
        for (int i = 2; i < 6; ++i) {
            s.setInt("gold", i);
            EXPECT_FALSE(saved());
        }
        EXPECT_EQ(log.count("preferences"), 1);
        PrefStore r(file);
        r.load();
        EXPECT_EQ(r.getInt("gold"), 1);
        std::filesystem::remove_all(file.string() + ".tmp");
        EXPECT_TRUE(saved());
        EXPECT_EQ(log.count("works again"), 1);
        r.load();
        EXPECT_EQ(r.getInt("gold"), 5);
    }
}

// ---------------------------------------------------------------- writing in the background

// Holds the writer in the report of its first write, as a slow disk would, so that saves pile
// up behind it; records the number of every save that reached the disk.
class HeldWriter {
public:
    explicit HeldWriter(PrefStore& s) {
        s.onWritten([this](int n) {
            std::unique_lock lock(m_);
            written_.push_back(n);
            changed_.notify_all();
            if (written_.size() == 1) changed_.wait(lock, [&] { return released_; });
        });
    }
    void waitForFirst() {
        std::unique_lock lock(m_);
        changed_.wait(lock, [&] { return !written_.empty(); });
    }
    void release() {
        std::lock_guard lock(m_);
        released_ = true;
        changed_.notify_all();
    }
    // Releases from another thread a little later, while this one waits on the store.
    std::thread releaseSoon() {
        return std::thread([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            release();
        });
    }
    std::vector<int> written() {
        std::lock_guard lock(m_);
        return written_;
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    bool released_ = false;
    std::vector<int> written_;
};

int goldOnDisk(const std::filesystem::path& file) {
    PrefStore r(file);
    r.load();
    return r.getInt("gold", -1);
}

// Saves faster than the disk: the newest waiting save replaces the older ones, and nothing
// older is written after it.
TEST(PrefStoreInBackground, SavesFasterThanTheDiskAreCoalescedNewestLast) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    PrefStore s(file);
    s.writeInBackground(true);
    ASSERT_TRUE(s.writesInBackground());
    HeldWriter held(s);
    s.setInt("gold", 1);
    ASSERT_TRUE(s.save());
    held.waitForFirst();
    for (int i = 2; i <= 200; ++i) {
        s.setInt("gold", i);
        ASSERT_TRUE(s.save());
    }
    {
        // Read as bytes: a load would wait for the held writer.
        std::ifstream in(file);
        EXPECT_EQ(nlohmann::json::parse(in, nullptr, false)["ints"]["gold"], 1) << "nothing more while it is held";
    }
    held.release();
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(held.written(), (std::vector<int>{1, 200}));
    EXPECT_EQ(s.writtenCount(), 200);
    EXPECT_EQ(s.saveCount(), 200);
    EXPECT_EQ(goldOnDisk(file), 200);
    PrefStore b(file.string() + ".bak");
    b.load();
    EXPECT_EQ(b.getInt("gold"), 1) << "the save before is the backup";
}

// What was handed over is on disk once the store is gone, and a load of the same file in this
// process (another store, as a second engine or a test reads it) waits for it.
TEST(PrefStoreInBackground, TheDestructorAndALoadOfTheFileWaitForWhatWasHandedOver) {
    for (bool byDestructor : {false, true}) {
        SCOPED_TRACE(byDestructor ? "destructor" : "load");
        TempDir d;
        auto file = d.path() / "prefs.json";
        std::thread releaser;
        {
            auto s = std::make_unique<PrefStore>(file);
            s->writeInBackground(true);
            HeldWriter held(*s);
            s->setInt("gold", 1);
            s->save();
            held.waitForFirst();
            s->setInt("gold", 2);
            s->save();
            releaser = held.releaseSoon();
            if (byDestructor) {
                s.reset();
            } else {
                EXPECT_EQ(goldOnDisk(file), 2);
            }
            releaser.join();
        }
        EXPECT_EQ(goldOnDisk(file), 2);
    }
}

// Switching back to writing at once writes after what was handed over, never before it.
TEST(PrefStoreInBackground, WritingAtOnceAgainComesAfterWhatWasHandedOver) {
    TempDir d;
    auto file = d.path() / "prefs.json";
    PrefStore s(file);
    s.writeInBackground(true);
    HeldWriter held(s);
    s.setInt("gold", 1);
    s.save();
    held.waitForFirst();
    s.setInt("gold", 2);
    s.save();
    std::thread releaser = held.releaseSoon();
    s.writeInBackground(false);
    s.setInt("gold", 3);
    EXPECT_TRUE(s.save());
    releaser.join();
    EXPECT_EQ(held.written(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(goldOnDisk(file), 3);
}

// A process killed at random moments while saving leaves the last or the previous complete save.
// Written in the background, the first save is waited for before the kill can come.
TEST(PrefStore, KilledWhileSavingNeverLeavesAMixOrNothing) {
    for (bool background : {false, true}) {
        SCOPED_TRACE(background ? "in the background" : "at once");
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
                s.writeInBackground(background);
                s.load();
                int i = s.getInt("counter") + 1;
                for (bool first = true;; first = false, ++i) {
                    s.setInt("counter", i);
                    s.setString("check", std::to_string(i) + pad + std::to_string(i));
                    for (int k = 0; k < 20; ++k) s.setInt("k" + std::to_string(k), i * 31 + k);
                    s.save();
                    if (first && s.flush()) {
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
}

TEST(PrefStore, DataDirectoryFollowsXdg) {
    const char* old = std::getenv("XDG_DATA_HOME");
    std::string keep = old ? old : "";
    setenv("XDG_DATA_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(PrefStore::defaultDataDir("somegame"), std::filesystem::path("/tmp/xdg-test/somegame"));
    setenv("XDG_DATA_HOME", "relative/not/allowed", 1);
    EXPECT_NE(PrefStore::defaultDataDir("somegame"), std::filesystem::path("relative/not/allowed/somegame"));
    if (old)
        setenv("XDG_DATA_HOME", keep.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
}

}  // namespace

// A save in a frame wakes the writer only when the frame is over (on one core it would take the
// core from the frame); waiting for it inside the frame, by a flush or a load of the file, still
// gets it written, and the work counted for a benchmark's wait is done again afterwards.
TEST(PrefStoreInBackground, ASaveInAFrameIsWrittenOnceTheFrameIsOverOrWaitedFor) {
    for (bool waitInFrame : {false, true}) {
        SCOPED_TRACE(waitInFrame ? "waited for in the frame" : "after the frame");
        TempDir d;
        auto file = d.path() / "prefs.json";
        PrefStore s(file);
        s.writeInBackground(true);
        const int workBefore = eng::backgroundWork().load();
        {
            eng::WorkerWakes::Hold frame;
            s.setInt("gold", 7);
            ASSERT_TRUE(s.save());
            EXPECT_EQ(eng::backgroundWork().load(), workBefore + 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            EXPECT_EQ(s.writtenCount(), 0) << "the writer is not woken in the frame";
            if (waitInFrame) {
                EXPECT_EQ(goldOnDisk(file), 7);
                EXPECT_TRUE(s.flush());
            }
        }
        EXPECT_TRUE(s.flush());
        EXPECT_EQ(s.writtenCount(), 1);
        EXPECT_EQ(goldOnDisk(file), 7);
        EXPECT_EQ(eng::backgroundWork().load(), workBefore);
    }
}
