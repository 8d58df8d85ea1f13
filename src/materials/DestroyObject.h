#pragma once
#include "engine/core/object.h"

// Switches its object off `timeOff` seconds after each activation, which hands a pooled
// object (a stone burst) back to the pool.
class DestroyObject : public eng::Component {
public:
    float timeOff = 0;  // seconds from activation to deactivation

    // Deactivates the own object; reached through the delayed call "OffGameOject".
    void OffGameOject();

    void onEnable() override;
};
