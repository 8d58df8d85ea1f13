#pragma once
#include "engine/core/object.h"

class HeroController;

// On the hero's animated model: the jump animation's events land here.
class SetKeyHero : public eng::Component {
public:
    HeroController* _hero = nullptr;

    // The take-off is over: "jump" false.
    void OffJump1();
    // In the air: "jump2" true.
    void SetJump2();
};
