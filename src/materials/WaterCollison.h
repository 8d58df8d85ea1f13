#pragma once
#include "engine/core/object.h"

// On every water particle: where it touches a lava particle, both turn into stone, a
// stone burst plays at each place and the lava-meets-water sound plays once.
class WaterCollison : public eng::Component {
public:
    // Replaces the particle `trans` with a pooled "Stone" at its place and deactivates it.
    void InssStone(eng::Transform& trans);
    // Shows a pooled "ParticleStone" burst at `spawn`'s place; the burst ends itself.
    void InssParticleStone(eng::Transform& spawn);

    void onContactBegin(const eng::Contact& c) override;
};
