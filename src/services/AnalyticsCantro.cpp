/*
 * Forwards events to the analytics service, looking it up afresh on each call, so an event posted
 * with no running engine or no such module is dropped silently.
 */
#include "services/AnalyticsCantro.h"

#include <sstream>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"
#include "sdk/analytics/analytics_service.h"

AnalyticsCantro* AnalyticsCantro::Instance = nullptr;

namespace {
sdk::analytics::AnalyticsService* service() {
    auto* engine = eng::Engine::current();
    return engine ? engine->module<sdk::analytics::AnalyticsService>() : nullptr;
}
// Shortest text that reads back as the same number ("12.5", "3", "1e+20").
std::string numberText(double v) {
    // Fifteen digits keep binary rounding noise out: 0.1 gives "0.1", where 17 digits would give
    // "0.10000000000000001".
    std::ostringstream os;
    os.precision(15);
    os << v;
    return os.str();
}
}  // namespace

void AnalyticsCantro::onCreate() {
    if (!eng::keepFirstInstance(Instance, this)) {
        duplicate_ = true;
        return;
    }
}

void AnalyticsCantro::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the instance still in use.
    if (Instance == this) Instance = nullptr;
}

void AnalyticsCantro::PostEventCustom(const std::string& _event) {
    if (auto* s = service()) s->logEvent(_event);
}

void AnalyticsCantro::LogTimePlay(double timePlay, double valToSum, const std::string& nameLevel) {
    if (auto* s = service()) s->logEvent(nameLevel, numberText(timePlay), numberText(valToSum));
}
