#pragma once
#include "engine/core/object.h"

// The settings panels' "reduce motion" switch: its button calls Toggle, and it shows the
// picture that matches the record whenever the panel opens. One component serves the menu's
// panel and the level's alike.
class ReduceMotionSwitch : public eng::Component {
public:
    eng::GameObject* onMotion = nullptr;   // shown while the screen may shake
    eng::GameObject* offMotion = nullptr;  // shown while motion is reduced

    void Toggle();
    void Refresh();

    void onEnable() override;
};
