#pragma once
#include "engine/core/object.h"

class Enemy1;

// On the enemy's animated body: the attack animation's events land here.
class SetkeyEnemy : public eng::Component {
public:
    Enemy1* ene1 = nullptr;

    // Ends the strike ("TypeStatus" back to 0).
    void SetIdle();
    // Switches the attack box on; a hero or princess that begins to overlap it dies.
    void SetBoxAtk();
    void OffBoxAtk();
};
