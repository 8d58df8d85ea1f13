#pragma once
#include "engine/core/object.h"

namespace eng {
class Animator;
class Rigidbody;
class SkeletonAnimation;
class Collider;
}  // namespace eng
class GameController;

// The hero: waits until the pins that block him are gone, walks toward his goal, hops
// over stones, wins on the gold, the chest or the princess and dies in lava, gas, under a
// falling stone or at an enemy's attack box.
class HeroController : public eng::Component {
public:
    // The hero in play; the enemies read it.
    static HeroController* Instance;

    eng::SkeletonAnimation* skeMecamin = nullptr;  // the model's skeletal animation
    eng::Animator* allAnim = nullptr;              // the hero's animation controller
    bool isRun = false;                            // told to move; only ever set
    GameController* gamecontrol = nullptr;         // the level controller, taken at creation
    eng::Rigidbody* ri2d = nullptr;                // his own body, found at creation
    bool isDie = false;
    float timeJupm = 0.0f;  // seconds left of the jump cooldown
    float timeMove = 1.5f;  // seconds between being told to move and walking

    // Sets "TypeStatus" to 0; the level controller calls it right after creating the hero.
    void InitData();
    // Walking and jumping, one frame's worth.
    void HeroMove();
    // Ends the level as won unless it is already lost (the hero still shows his win).
    void HeroWin();

    void onCreate() override;
    void onDestroy() override;
    void onStart() override { Start(); }
    void onUpdate() override { Update(); }
    void onContactStay(const eng::Contact& c) override;
    void onOverlapBegin(eng::Collider& other) override;

protected:
    // Start hook and per-frame tick, in that slot order, for variants to override.
    virtual void Start() {}
    virtual void Update();
};
