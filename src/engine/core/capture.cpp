/*
 * Keeps one process-wide screen writer behind a mutex and forwards capture requests to it, turning
 * a missing writer or a failed write into a warning and false.
 */
#include "engine/core/capture.h"

#include <mutex>

#include "engine/core/log.h"

namespace eng::capture {
namespace {
std::mutex& mutex() {
    static std::mutex m;
    return m;
}
Writer& writer() {
    static Writer w;
    return w;
}
}  // namespace

void setWriter(Writer w) {
    std::lock_guard lock(mutex());
    writer() = std::move(w);
}

bool hasWriter() {
    std::lock_guard lock(mutex());
    return static_cast<bool>(writer());
}

bool saveScreen(const std::filesystem::path& file, int scale) {
    Writer w;
    {
        // Only the copy is made under the lock; the writer then runs unlocked, so a slow write
        // doesn't block setWriter or hasWriter.
        std::lock_guard lock(mutex());
        w = writer();
    }
    if (!w) {
        log::warn("capture: no renderer can capture the screen; " + file.string() + " not written");
        return false;
    }
    bool ok = w(file, scale);
    if (!ok) log::warn("capture: could not write " + file.string());
    return ok;
}

}  // namespace eng::capture
