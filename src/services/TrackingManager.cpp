/*
 * Turns game events into named analytics events and keeps one instance registered. Creation
 * settles which instance stays, and start relies on that result before asking the service to check
 * its dependencies. The event methods use no instance state: each builds a name and passes it to
 * one helper, which finds the service anew and logs a warning if it has to drop the event.
 */
#include "services/TrackingManager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "sdk/analytics/analytics_service.h"

TrackingManager* TrackingManager::instance = nullptr;

namespace {
void send(const std::string& name) {
    auto* engine = eng::Engine::current();
    auto* service = engine ? engine->module<sdk::analytics::AnalyticsService>() : nullptr;
    if (!service) {
        eng::log::warn("analytics: no analytics service; event '" + name + "' dropped");
        return;
    }
    service->logEvent(name);
}
}  // namespace

void TrackingManager::onCreate() {
    if (!eng::keepFirstInstance(instance, this)) {
        duplicate_ = true;
        return;
    }
}

void TrackingManager::onStart() {
    // Set in onCreate, which has to run first; without this test a second copy would start the
    // dependency check again.
    if (duplicate_) return;
    auto* service = engine().module<sdk::analytics::AnalyticsService>();
    if (!service) return;
    // The handler runs on the service's worker thread: it may only log.
    service->checkAndFixDependenciesAsync([](sdk::analytics::DependencyStatus status) {
        if (status != sdk::analytics::DependencyStatus::Available)
            eng::log::error("analytics: could not resolve all of the analytics service's dependencies: status " +
                            std::to_string(static_cast<int>(status)));
    });
}

void TrackingManager::onDestroy() {
    // Only the registered instance clears the pointer, so a duplicate's removal leaves the first
    // one reachable.
    if (instance == this) instance = nullptr;
}

void TrackingManager::MainMenu(const std::string& paramName) { send(paramName); }
// The number goes into the name unchanged, so 3 sends "play_level_3".
void TrackingManager::PlayLevel(int level) { send("play_level_" + std::to_string(level)); }
void TrackingManager::Win_Level(int level) { send("win_level_" + std::to_string(level)); }
void TrackingManager::Lose_Level(int level) { send("lose_level_" + std::to_string(level)); }
void TrackingManager::WatchAds(const std::string& name) { send("Watch_ads_" + name); }
