#pragma once
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace sdk::attribution {

class AttributionService;

// The client for one API key.
class AttributionClient {
public:
    AttributionClient(AttributionService& service, std::string apiKey)
        : service_(service), apiKey_(std::move(apiKey)) {}
    // Reports an app start or resume.
    void connect();
    const std::string& apiKey() const { return apiKey_; }

private:
    AttributionService& service_;
    std::string apiKey_;
};

// A stand-in attribution service that records each connect (the latest kKeptConnects).
class AttributionService : public eng::EngineModule {
public:
    // Every resume connects: a long session must not grow with them.
    static constexpr std::size_t kKeptConnects = 256;
    struct Connect {
        std::string apiKey;
        double time;  // service seconds when it was reported
    };
    // One client per key, kept for the service's life.
    AttributionClient& client(const std::string& apiKey);
    const std::deque<Connect>& connects() const { return connects_; }
    void beginFrame(float dt) override { now_ += dt; }

private:
    friend class AttributionClient;
    std::map<std::string, std::unique_ptr<AttributionClient>> clients_;
    std::deque<Connect> connects_;
    double now_ = 0;
};

}  // namespace sdk::attribution
