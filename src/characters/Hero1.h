#pragma once
#include "characters/HeroController.h"

// A variant of the hero some templates use; it behaves exactly like HeroController.
class Hero1 : public HeroController {
protected:
    void Start() override;
    void Update() override;
};
