#pragma once
#include <string>

#include "engine/core/object.h"

// Tells the attribution service of each app start and resume.
class AttributionStarter : public eng::Component {
public:
    // 32 capital letters and digits; from content/settings.json.
    static std::string apiKey;

    void onStart() override;
    void onAppPause(bool paused) override;

private:
    void connect(const char* why);
};
