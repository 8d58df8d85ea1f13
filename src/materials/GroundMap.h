#pragma once
#include "engine/core/object.h"

// On the ground: gold or the chest landing here after the winning pins are gone starts the hero.
class GroundMap : public eng::Component {
public:
    void onContactBegin(const eng::Contact& c) override;
};
