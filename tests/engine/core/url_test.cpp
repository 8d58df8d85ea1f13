// The URL opener: the desktop's opener gets the address as its one argument with no shell in
// between and is reaped off the main thread; the installed opener may be swapped while other
// threads open addresses.
#include "engine/core/url.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/test_engine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Puts a stand-in for the desktop's opener first on PATH; it writes its argument count and
// first argument to a file.
class FakeOpener {
public:
    FakeOpener() {
        seen_ = dir_.path() / "seen";
        const fs::path script =
            dir_.write("xdg-open", "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + seen_.string() + ".part\"\nmv \"" +
                                       seen_.string() + ".part\" \"" + seen_.string() + "\"\n");
        fs::permissions(script, fs::perms::owner_all);
        const char* old = std::getenv("PATH");
        oldPath_ = old ? old : "";
        setenv("PATH", (dir_.path().string() + ":" + oldPath_).c_str(), 1);
    }
    ~FakeOpener() { setenv("PATH", oldPath_.c_str(), 1); }

    // What the opener was given, once it has run; empty after `limit`. The limit is wide: a
    // loaded machine may take seconds to start a shell, and a pass returns as soon as it has run.
    std::string seen(std::chrono::milliseconds limit = 30000ms) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (fs::exists(seen_)) {
                std::ifstream in(seen_);
                std::stringstream ss;
                ss << in.rdbuf();
                return ss.str();
            }
            std::this_thread::sleep_for(10ms);
        }
        return "";
    }
    const fs::path& dir() const { return dir_.path(); }

private:
    testing_support::TempDir dir_;
    fs::path seen_;
    std::string oldPath_;
};

// True when no child of this process is left to be waited for (none running, none a zombie).
bool noChildLeft(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        siginfo_t info{};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD) return true;
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

TEST(DesktopOpen, TheAddressIsOneArgumentThatNoShellReads) {
    FakeOpener fake;
    const std::string address = "https://example.com/?q=$(touch${IFS}made);x=`touch${IFS}made`&y='a'\"b\"";
    ASSERT_TRUE(eng::url::isWebUrl(address));
    ASSERT_TRUE(eng::url::desktopOpen(address));
    EXPECT_EQ(fake.seen(), "1|" + address);
    EXPECT_FALSE(fs::exists(fake.dir() / "made"));
    EXPECT_FALSE(fs::exists("made"));
    // The opener's process is reaped by the engine, not left as a zombie.
    EXPECT_TRUE(noChildLeft(30000ms));
}

TEST(DesktopOpen, AnythingButAWebAddressNeverReachesTheOpener) {
    FakeOpener fake;
    for (const char* bad : {"file:///etc/passwd", "-a https://example.com", "https:///nohost", "https://a b"}) {
        EXPECT_FALSE(eng::url::desktopOpen(bad)) << bad;
    }
    EXPECT_EQ(fake.seen(200ms), "");
}

TEST(UrlOpen, OpenersCanBeSwappedWhileOtherThreadsOpen) {
    std::atomic<int> first{0}, second{0}, refused{0};
    auto toFirst = [&](const std::string&) { return ++first, true; };
    auto toSecond = [&](const std::string&) { return ++second, true; };
    eng::url::setOpener(toFirst);
    std::vector<std::thread> openers;
    for (int t = 0; t < 3; ++t)
        openers.emplace_back([&] {
            for (int i = 0; i < 300; ++i)
                if (!eng::url::open("https://example.com/" + std::to_string(i))) ++refused;
        });
    for (int i = 0; i < 200; ++i) eng::url::setOpener(i % 2 ? eng::url::Opener(toFirst) : eng::url::Opener(toSecond));
    for (auto& t : openers) t.join();
    eng::url::setOpener({});
    EXPECT_EQ(refused.load(), 0);
    // Each address went to exactly one of the two installed openers.
    EXPECT_EQ(first + second, 900);
}

}  // namespace
