#pragma once
#include "engine/core/object.h"

namespace eng {
class Animator;
class RigidBody;
class Renderer;
class Collider;
}  // namespace eng
class GameController;

// The hero: waits until the pins that block him are gone, walks toward his goal, hops
// over stones, wins on the gold, the chest or the princess and dies in lava, gas, under a
// falling stone or at an enemy's attack box.
//
// Facing: horizontal scale +1 walks toward -x (the model is drawn facing left), any other
// value toward +x.
class HeroController : public eng::Component {
public:
    // The hero in play; the enemies read it.
    static HeroController* Instance;

    eng::Renderer* skeMecamin = nullptr;    // the skeletal model the animation controller drives
    eng::Animator* allAnim = nullptr;       // "TypeStatus", "isMove", "jump", "jump2", "isDie"
    bool isRun = false;                     // told to move; only ever set
    GameController* gamecontrol = nullptr;  // the level controller, taken at creation
    eng::RigidBody* ri2d = nullptr;         // his own body, found at creation
    bool isDie = false;
    float timeJupm = 0.0f;  // seconds left of the jump cooldown
    float timeMove = 1.5f;  // seconds between being told to move and walking

    static constexpr float kWalkSpeed = 1.0f;       // world units per second
    static constexpr float kJumpCooldown = 1.5f;    // seconds
    static constexpr float kJumpUp = 4.0f;          // units per second
    static constexpr float kJumpBack = 0.5f;        // units per second, against the walk
    static constexpr float kMostPushBack = 0.7f;    // units per second a push may hold against his walk
    static constexpr float kKeyboardLift = 150.0f;  // force of the space bar, one physics step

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

private:
    bool param(const char* name) const;
    void setParam(const char* name, bool v);
    // +1: faces left and walks toward -x.
    bool facesLeft() const;
    void turnTowardGoal();
    void die();
};
