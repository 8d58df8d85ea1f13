#pragma once
#include "engine/core/object.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

// The princess: waits at her spawn point to be rescued by the hero; lava, a falling stone
// or an enemy's attack box kill her and lose the level. Gas does not harm her.
class PrincessControl : public eng::Component {
public:
    // The princess in play; the enemies chase her and the hero turns toward her.
    static PrincessControl* Instance;

    eng::Animator* allAnim = nullptr;  // "TypeStatus" 0 waiting, 1 rescued; "isDie"
    bool isDie = false;

    // Back to waiting; runs whenever she becomes active.
    void InitData();

    void onCreate() override;
    void onDestroy() override;
    void onEnable() override { InitData(); }
    void onOverlapBegin(eng::Collider& other) override;
    // A pin flying out past her does not carry her through the frame wall.
    void onUpdate() override;
};
