/*
 * Turns each event into one JSON line of events.jsonl. The caller's thread stamps the event, keeps
 * it in memory and posts a job; only the jobs touch the stream and its failure flag, so neither
 * needs a lock.
 */
#include "sdk/analytics/analytics_service.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace sdk::analytics {

AnalyticsService::AnalyticsService(std::filesystem::path dataDir) : file_(std::move(dataDir) / "events.jsonl") {}

AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::flush() { worker_.flush(); }

void AnalyticsService::checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone) {
    const DependencyStatus status = status_;
    // The status is copied before posting, so a later setDependencyStatus does not change a check
    // already asked for.
    worker_.post([status, onDone = std::move(onDone)] {
        if (onDone) onDone(status);
    });
}

void AnalyticsService::logEvent(const std::string& name) { append({name, "", "", now_}); }

void AnalyticsService::logEvent(const std::string& name, const std::string& paramName, const std::string& paramValue) {
    append({name, paramName, paramValue, now_});
}

std::vector<std::string> AnalyticsService::eventNames() const {
    std::vector<std::string> out;
    out.reserve(events_.size());
    for (auto& e : events_) out.push_back(e.name);
    return out;
}

void AnalyticsService::append(const Event& e) {
    events_.push_back(e);
    while (events_.size() > kKeptEvents) events_.pop_front();
    if (printNames_) {
        std::printf("%s\n", e.name.c_str());
        std::fflush(stdout);
    }
    // The job holds its own copy of the event, as the one in memory may be dropped or cleared
    // before the worker gets to it.
    worker_.post([this, e] { writeLine(e); });
}

void AnalyticsService::writeLine(const Event& e) {
    nlohmann::json j;
    j["name"] = e.name;
    j["time"] = e.time;
    // An event "win" with parameter "level" and value "3" gets the params object {"level":"3"};
    // without a parameter name the key is left out.
    if (!e.paramName.empty()) j["params"] = {{e.paramName, e.paramValue}};
    // Opened once and kept.
    if (!out_.is_open()) {
        std::error_code ec;
        if (!file_.parent_path().empty()) std::filesystem::create_directories(file_.parent_path(), ec);
        out_.clear();
        out_.open(file_, std::ios::app | std::ios::binary);
    }
    std::ofstream& out = out_;
    // A full disk or a file-size limit loses analytics lines, nothing more; said once.
    if (out) {
        // Invalid UTF-8 is replaced; the default handler would throw on the worker.
        out << j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
        // Flushing per line makes a failed write show in the stream state tested next.
        out.flush();
    }
    if (!out && !writeFailed_) {
        writeFailed_ = true;
        eng::log::error("analytics: cannot write " + file_.string() + " (" + std::strerror(errno) +
                        "); further failures not logged");
    }
    // Opened again for the next line: the disk may have room by then.
    if (!out) out_.close();
}

}  // namespace sdk::analytics
