#pragma once
#include <string>

#include "engine/core/object.h"

// A second event poster: a custom event, and a timed event with one text parameter.
class AnalyticsCantro : public eng::Component {
public:
    static AnalyticsCantro* Instance;

    void PostEventCustom(const std::string& _event);
    // Event `nameLevel` with one parameter named after timePlay, valued valToSum.
    void LogTimePlay(double timePlay, double valToSum, const std::string& nameLevel);

    void onCreate() override;
    void onDestroy() override;

private:
    bool duplicate_ = false;
};
