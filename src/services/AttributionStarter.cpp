/*
 * Connects to the attribution service at start and again on each resume, both through one routine
 * that does nothing when the service module is absent.
 */
#include "services/AttributionStarter.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/attribution/attribution_service.h"
#include "services/GameSettings.h"

std::string AttributionStarter::apiKey;

void AttributionStarter::connect(const char* why) {
    auto* service = engine().module<sdk::attribution::AttributionService>();
    if (!service) return;
    // The key is static, so once filled it is shared by all instances and settings are not read
    // again; while empty, each connect retries the read.
    if (apiKey.empty()) apiKey = GameSettings::read().attributionApiKey;
    service->client(apiKey).connect();
    eng::log::info(std::string("attribution: connected (") + why + ") with key " + eng::log::mask(apiKey));
}

void AttributionStarter::onStart() {
    // It rides on a long-lived object; a copy that is being removed reports nothing.
    if (gameObject().isDestroyPending()) return;
    connect("start");
}

void AttributionStarter::onAppPause(bool paused) {
    if (!paused && !gameObject().isDestroyPending()) connect("resume");
}
