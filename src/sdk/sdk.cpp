/*
 * Builds the ad network, analytics and attribution modules from the options and hands their
 * ownership to the engine.
 */
#include "sdk/sdk.h"

#include <memory>

#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics_service.h"
#include "sdk/attribution/attribution_service.h"

namespace sdk {

void installServices(eng::Engine& engine, const ServiceOptions& opt) {
    ads::NetworkConfig cfg;
    cfg.availability = ads::availabilityFromName(opt.ads);
    cfg.seed = opt.seed;
    engine.addModule(std::make_unique<ads::AdNetwork>(cfg));
    auto analytics = std::make_unique<analytics::AnalyticsService>(engine.dataDir());
    // Set before the move below, which leaves this pointer null.
    analytics->setPrintNames(opt.printEvents);
    engine.addModule(std::move(analytics));
    engine.addModule(std::make_unique<attribution::AttributionService>());
}

}  // namespace sdk
