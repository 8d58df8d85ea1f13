#pragma once
#include "engine/core/object.h"

namespace eng {
class RigidBody;
}

// A poison gas cloud ("Gas"): drifts in periods of 3 to 7 s; during the last 2 s of each
// period a weightless cloud tumbles and a sinking one is pushed up.
class GasControl : public eng::Component {
public:
    // true: weightless, pushed along its up axis every frame; false: sinks slowly, pushed in bursts.
    bool isGravity = false;
    // Seconds left in the current drift period; the content gives the first one.
    float timeFly = 0;

    // Push sizes, applied once per frame (not scaled by the frame time).
    static constexpr float kPushWeightless = 1.2f;
    static constexpr float kPushSinking = 0.8f;
    // The tumble or the push comes in the last this-many seconds of a period.
    static constexpr float kBurstWindow = 2.0f;

    void onStart() override;
    void onUpdate() override;

private:
    eng::RigidBody* ri2d = nullptr;
    float ranGas = 1;
};
