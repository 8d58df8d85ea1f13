/*
 * Checks that an address is http or https and passes it to a replaceable opener. open() filters
 * with isWebUrl, copies the installed opener under a mutex and calls the copy, or logOnly when
 * none is set. desktopOpen can serve as that opener and hands the address to xdg-open in a process
 * of its own.
 */
#include "engine/core/url.h"

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cctype>
#include <mutex>
#include <thread>

#include "engine/core/log.h"

extern char** environ;

namespace eng::url {
namespace {

std::mutex& openerMutex() {
    static std::mutex m;
    return m;
}
Opener& installed() {
    static Opener o;
    return o;
}

// Only s is lowered, so prefix must already be in lower case.
bool startsWithNoCase(const std::string& s, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= s.size()) return false;
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    }
    return true;
}

}  // namespace

bool isWebUrl(const std::string& url) {
    size_t rest = 0;
    if (startsWithNoCase(url, "https://"))
        rest = 8;
    else if (startsWithNoCase(url, "http://"))
        rest = 7;
    else
        return false;
    if (rest >= url.size() || url[rest] == '/') return false;  // no host
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool open(const std::string& url) {
    if (!isWebUrl(url)) {
        log::warn("refusing to open '" + url + "': not an http or https address");
        return false;
    }
    // The copy is called after the lock is gone, so an opener may itself call setOpener without
    // deadlocking.
    Opener o;
    {
        std::lock_guard<std::mutex> lock(openerMutex());
        o = installed();
    }
    return o ? o(url) : logOnly(url);
}

void setOpener(Opener opener) {
    std::lock_guard<std::mutex> lock(openerMutex());
    installed() = std::move(opener);
}

bool logOnly(const std::string& url) {
    log::info("open url: " + url);
    return true;
}

bool desktopOpen(const std::string& url) {
    if (!isWebUrl(url)) return false;
    std::string prog = "xdg-open";
    std::string arg = url;
    char* argv[] = {prog.data(), arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
        log::warn("could not start xdg-open for " + url);
        return false;
    }
    // Reaped off the main thread so the opener never holds up a frame.
    std::thread([pid] {
        // Without the wait the ended child would stay a zombie; its exit status is dropped, so
        // true means only that it started.
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    log::info("opened url: " + url);
    return true;
}

}  // namespace eng::url
