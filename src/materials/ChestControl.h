#pragma once
#include "engine/core/object.h"

// On the map's chest: deadly until its first landing on anything but a rope ("Cord");
// lava swallows it and loses the level at once.
class ChestControl : public eng::Component {
public:
    // Lava has taken the chest and the level was lost by it.
    bool isDie = false;

    // Sets isDie to false; runs whenever the chest becomes active.
    void InitData();

    void onEnable() override { InitData(); }
    void onContactBegin(const eng::Contact& c) override;
};
