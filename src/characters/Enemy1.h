#pragma once
#include "engine/core/object.h"

namespace eng {
class Animator;
class Collider;
class RigidBody;
}  // namespace eng

// An enemy: stands or patrols between walls, sees the hero or the princess within four
// units on its line half a unit above its feet, walks up and strikes through its attack
// box. Lava, a falling stone or gas kill it; the last one to die may win the level.
class Enemy1 : public eng::Component {
public:
    eng::Animator* allAnim = nullptr;
    bool endRight = false;          // hero seen to the right this frame
    bool endLeft = false;           // hero seen to the left this frame
    bool endRightPrincess = false;  // princess seen to the right this frame
    bool endLeftPrincess = false;   // princess seen to the left this frame
    // Something on "AllBoxMove" lies within a unit ahead: the way is blocked. Not the
    // walking flag; walking is the animation parameter "isMove".
    bool isMove = false;
    float distanceAtk = 0;            // distance to the character being chased
    eng::Collider* boxAtk = nullptr;  // attack box ("BoxEneAtk"), switched by the attack animation
    bool isDie = false;
    eng::Collider* boxEne = nullptr;  // the enemy's body collider
    bool checkMoveIdle = false;       // patrol while no target is in view; set by the spawner
    bool checkFace = false;           // a wall ("WallBorder") lies within a unit ahead

    static constexpr float kSightRange = 4.0f;   // units, left and right
    static constexpr float kEyeHeight = 0.5f;    // the casts run this far above the position
    static constexpr float kProbeRange = 1.0f;   // obstacle and wall probes ahead
    static constexpr float kPatrolSpeed = 0.8f;  // units per second
    static constexpr float kChaseSpeed = 1.0f;   // units per second
    static constexpr float kStrikeRange = 0.8f;  // strikes at this distance or closer
    static constexpr float kWallPause = 3.0f;    // seconds standing after turning at a wall

    // Into the starting state; runs whenever the enemy becomes active.
    void InitData();

    void onCreate() override;
    void onEnable() override { InitData(); }
    void onUpdate() override;
    void onContactBegin(const eng::Contact& c) override;

private:
    // Forward along the facing: -1 when the horizontal scale is exactly 1, else +1.
    float forward() const;
    void walk(float speed);
    void chaseAndStrike(eng::GameObject& target);
    void die();
    static bool everythingReached();

    eng::RigidBody* ri2d = nullptr;
    float timeRanMove = 0;
};
