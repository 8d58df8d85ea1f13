#pragma once
#include "engine/core/object.h"

// On the map's gold: lava swallows it, leaving a stone burst, and the level is lost after
// the level controller's loss delay.
class GoldCollison : public eng::Component {
public:
    // Shows a pooled "ParticleStone" burst at `spawn`'s place, then deactivates the gold.
    void InssParticleStone(eng::Transform& spawn);

    void onContactBegin(const eng::Contact& c) override;
};
