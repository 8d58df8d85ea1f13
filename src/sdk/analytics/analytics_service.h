#pragma once
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/worker.h"

namespace sdk::analytics {

// Result of the dependency check; 0 means the service can be used.
enum class DependencyStatus {
    Available = 0,
    UnavailableDisabled = 1,
    UnavailableInvalid = 2,
    UnavailableMissing = 3,
    UnavailablePermission = 4,
    UnavailableUpdateRequired = 5,
    UnavailableUpdating = 6,
    UnavailableOther = 7,
};

struct Event {
    std::string name;
    std::string paramName;  // empty when the event has no parameter
    std::string paramValue;
    double time = 0;  // game seconds when it was sent
};

// A stand-in analytics service. Every event is appended as one JSON line to events.jsonl in
// the data directory and the latest kKeptEvents are kept in memory; optionally its name is
// printed on stdout as sent. A file that cannot be written costs the lines, nothing more.
//
// The file is written by a worker thread of the service's own, in the order the events were
// sent, so that a frame that sends one does not wait for the disk; the dependency check runs
// there too. flush() and the destructor wait for it. Where threads are not available both run
// on the caller's thread.
class AnalyticsService : public eng::EngineModule {
public:
    // Enough for any test's look back; a long session must not grow with every level.
    static constexpr std::size_t kKeptEvents = 256;

    explicit AnalyticsService(std::filesystem::path dataDir);
    ~AnalyticsService() override;

    // Runs the check on the worker thread and calls onDone there with the status.
    void checkAndFixDependenciesAsync(std::function<void(DependencyStatus)> onDone);
    // Waits for a running check (tests, shutdown).
    void waitForDependencyCheck() { flush(); }
    // Waits until every event sent is in the file (or was lost to a write that failed), and any
    // check asked for has run.
    void flush();
    // What the next check reports (tests).
    void setDependencyStatus(DependencyStatus s) { status_ = s; }

    void logEvent(const std::string& name);
    void logEvent(const std::string& name, const std::string& paramName, const std::string& paramValue);

    const std::deque<Event>& events() const { return events_; }
    std::vector<std::string> eventNames() const;
    void clearEvents() { events_.clear(); }
    void setPrintNames(bool on) { printNames_ = on; }
    const std::filesystem::path& file() const { return file_; }

    void beginFrame(float dt) override { now_ += dt; }

private:
    void append(const Event& e);
    void writeLine(const Event& e);  // on the worker

    std::filesystem::path file_;
    std::deque<Event> events_;
    bool printNames_ = false;
    double now_ = 0;
    DependencyStatus status_ = DependencyStatus::Available;

    // The worker's own.
    std::ofstream out_;
    bool writeFailed_ = false;  // said once

    // Last, so that it is gone (its jobs done) before what they use.
    eng::Worker worker_;
};

}  // namespace sdk::analytics
