#include "sdk/attribution/attribution_service.h"

namespace sdk::attribution {

void AttributionClient::connect() { service_.connects_.push_back({apiKey_, service_.now_}); }

AttributionClient& AttributionService::client(const std::string& apiKey) {
    auto& slot = clients_[apiKey];
    if (!slot) slot = std::make_unique<AttributionClient>(*this, apiKey);
    return *slot;
}

}  // namespace sdk::attribution
