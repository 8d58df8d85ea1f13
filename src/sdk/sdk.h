#pragma once
#include <cstdint>
#include <string>

#include "engine/core/engine.h"

namespace sdk {

struct ServiceOptions {
    std::string ads = "always";  // availability of the ad network: none | always | random
    bool printEvents = false;    // analytics event names on stdout as they are sent
    std::uint64_t seed = 1;      // the ad network's fill draws
};

// Adds the ad network, the analytics service (writing into the engine's data directory)
// and the attribution service to the engine as frame modules.
void installServices(eng::Engine& engine, const ServiceOptions& opt);

}  // namespace sdk
