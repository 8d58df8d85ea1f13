#pragma once
#include <string>

namespace sdk::ads {

// What a failure notice carries.
struct AdError {
    int code = 0;
    std::string description;
};

// What a rewarded notice carries.
struct Placement {
    std::string rewardName;
    int rewardAmount = 0;
    std::string placementName;
};

}  // namespace sdk::ads
