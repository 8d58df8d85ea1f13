/*
 * Keeps one client per API key and logs each connect with the service's clock, dropping the oldest
 * past the limit.
 */
#include "sdk/attribution/attribution_service.h"

namespace sdk::attribution {

void AttributionClient::connect() {
    service_.connects_.push_back({apiKey_, service_.now_});
    while (service_.connects_.size() > AttributionService::kKeptConnects) service_.connects_.pop_front();
}

AttributionClient& AttributionService::client(const std::string& apiKey) {
    auto& slot = clients_[apiKey];
    // A new key's slot starts null; the heap object keeps its address as the map grows, so
    // returned references stay valid.
    if (!slot) slot = std::make_unique<AttributionClient>(*this, apiKey);
    return *slot;
}

}  // namespace sdk::attribution
