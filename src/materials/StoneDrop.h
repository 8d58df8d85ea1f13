#pragma once
#include "engine/core/object.h"

// A stone of the map (or the chest) that rests on pins: deadly ("StoneDrop") while it falls,
// harmless once it lands ("Stone" on the ground or lava, "Untagged" resting on a pin or a stone).
class StoneDrop : public eng::Component {
public:
    // Has landed on layer 10: a pin pulled from under it later no longer makes it deadly.
    bool isConvert = false;

    void onContactBegin(const eng::Contact& c) override;
    void onContactEnd(const eng::Contact& c) override;
};
