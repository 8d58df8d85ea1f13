/*
 * Prints log lines to stderr and hands them to registered sinks, with the threshold, the sink list
 * and the id counter kept in one shared state behind one mutex. A line is checked against the
 * threshold for stderr only, then passed to the sinks in the order they were added. LogCapture
 * hooks into this path by adding a sink when constructed and removing it by id when destroyed.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace eng {
namespace {
struct LogState {
    std::mutex mutex;
    LogLevel level = LogLevel::Info;
    std::vector<std::pair<int, log::Sink>> sinks;
    int nextId = 1;
};
// Built on first use, so logging also works from the initializers of other static objects.
LogState& state() {
    static LogState s;
    return s;
}
const char* levelName(LogLevel l) {
    switch (l) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        default:
            return "";
    }
}
}  // namespace

namespace log {
void setLevel(LogLevel level) {
    std::lock_guard lock(state().mutex);
    state().level = level;
}
LogLevel level() {
    std::lock_guard lock(state().mutex);
    return state().level;
}
void write(LogLevel lvl, const std::string& msg) {
    // The analytics worker thread logs too, hence the lock.
    std::lock_guard lock(state().mutex);
    auto& s = state();
    if (lvl >= s.level && s.level != LogLevel::Off) std::fprintf(stderr, "[%s] %s\n", levelName(lvl), msg.c_str());
    // Sinks run with the mutex held, so a sink must not call back into this namespace: std::mutex
    // is not recursive.
    for (auto& [id, sink] : s.sinks) sink(lvl, msg);
}
int addSink(Sink sink) {
    std::lock_guard lock(state().mutex);
    int id = state().nextId++;
    state().sinks.emplace_back(id, std::move(sink));
    return id;
}
void removeSink(int id) {
    std::lock_guard lock(state().mutex);
    auto& v = state().sinks;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->first == id) {
            v.erase(it);
            return;
        }
}
// Four characters or fewer are starred completely; "abcdef" becomes "**cdef", so the length stays
// visible.
std::string mask(const std::string& secret) {
    if (secret.size() <= 4) return std::string(secret.size(), '*');
    return std::string(secret.size() - 4, '*') + secret.substr(secret.size() - 4);
}
}  // namespace log

LogCapture::LogCapture() {
    // The sink keeps this pointer, so the object must stay at its address until the destructor
    // removes the sink.
    id_ = log::addSink([this](LogLevel, const std::string& m) { lines_.push_back(m); });
}
LogCapture::~LogCapture() { log::removeSink(id_); }
bool LogCapture::contains(const std::string& needle) const { return count(needle) > 0; }
// Counts matching lines, not matches: two hits in one line add one.
int LogCapture::count(const std::string& needle) const {
    int n = 0;
    for (auto& l : lines_)
        if (l.find(needle) != std::string::npos) ++n;
    return n;
}

}  // namespace eng
