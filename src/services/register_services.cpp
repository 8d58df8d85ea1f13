/*
 * Adds the service components to the shared reflection registry under string names, one of them
 * with a field and operations as well.
 */
#include "engine/core/reflect.h"
#include "game_registry.h"
#include "services/AdsManager.h"
#include "services/AnalyticsCantro.h"
#include "services/AttributionStarter.h"
#include "services/TrackingManager.h"

// Registers this subsystem's component types with the reflection registry.
void registerServicesComponents() {
    auto& r = eng::registry();
    // The strings are separate from the C++ identifiers, so renaming a method here does not change
    // the name it is registered under.
    r.component<AdsManager>("AdsManager")
        .field("bannerOK", &AdsManager::bannerOK)
        .op("ShowRewardedVideo", &AdsManager::ShowRewardedVideo)
        .op("ShowInterstitial", &AdsManager::ShowInterstitial)
        .op("ShowBanner", &AdsManager::ShowBanner)
        .op("HideBanner", &AdsManager::HideBanner)
        .op("LoadBanner", &AdsManager::LoadBanner)
        .op("LoadInterstitial", &AdsManager::LoadInterstitial);
    r.component<TrackingManager>("TrackingManager");
    r.component<AnalyticsCantro>("AnalyticsCantro");
    r.component<AttributionStarter>("AttributionStarter");
}
