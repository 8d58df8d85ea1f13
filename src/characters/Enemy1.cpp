/*
 * Runs an enemy from activation to death. InitData resets it, then onUpdate casts lines to both
 * sides each frame, turns it toward the hero, patrols, and picks one reaction, with chaseAndStrike
 * either closing in or starting the strike. Part of the state lives in the animator: "isMove" is
 * the walking flag and "TypeStatus" 1 means a strike is running. A deadly contact leads to die,
 * which asks everythingReached whether this death completes the level.
 */
#include "characters/Enemy1.h"

#include "characters/HeroController.h"
#include "characters/PrincessControl.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "frontend/MusicManager.h"
#include "level/Layers.h"
#include "level/LevelRules.h"
#include "level/MapController.h"
#include "level/Tags.h"
#include "materials/MaterialRules.h"

namespace {

// A missing animator reads as false or 0 and ignores writes, so callers of these four helpers need
// no null check of their own.
bool animBool(const eng::Animator* a, const char* name) { return a && a->getBool(name); }
int animInt(const eng::Animator* a, const char* name) { return a ? a->getInteger(name) : 0; }
void setAnimBool(eng::Animator* a, const char* name, bool v) {
    if (a) a->setBool(name, v);
}
void setAnimInt(eng::Animator* a, const char* name, int v) {
    if (a) a->setInteger(name, v);
}

}  // namespace

void Enemy1::onCreate() { ri2d = getComponent<eng::RigidBody>(); }

void Enemy1::InitData() {
    // die() switches the body collider off, so an enemy activated again needs it back on.
    if (boxEne) boxEne->setEnabled(true);
    isDie = false;
    setAnimInt(allAnim, "TypeStatus", 0);
    setAnimBool(allAnim, "isDie", false);
    setAnimBool(allAnim, "isMove", false);
}

float Enemy1::forward() const { return transform().localScale().x == 1.0f ? -1.0f : 1.0f; }

void Enemy1::walk(float speed) {
    // Moves against the sign of the scale: at scale 1 and speed 0.8, a 0.5 s frame gives -0.4
    // along its right axis. The scale's size multiplies the step too, so the speed holds as given
    // only at 1 or -1.
    const float sx = transform().localScale().x;
    transform().translate(eng::Vec3(transform().right() * (-sx * speed * eng::deltaTime())));
}

void Enemy1::onUpdate() {
    // Comes before the death check, so a dead enemy is kept inside the frame too.
    MapController::keepInsideFrame(gameObject());
    if (isDie) return;
    eng::PhysicsWorld* physics = eng::PhysicsWorld::of(engine());
    if (!physics) return;
    const eng::LayerMask heroMask = layers::maskOf(layers::kHero);
    const eng::LayerMask princessMask = layers::maskOf(layers::kPrincess);
    const eng::LayerMask boxMask = layers::maskOf(layers::kAllBoxMove);
    const eng::LayerMask wallMask = layers::maskOf(layers::kWallBorder);

    const eng::Vec3 pos = transform().position();
    const eng::Vec2 eye{pos.x, pos.y + kEyeHeight};
    const eng::Vec2 right{pos.x + kSightRange, eye.y};
    const eng::Vec2 left{pos.x - kSightRange, eye.y};

    // 1. What it sees on its line, both ways.
    endRight = physics->linecast(eye, right, heroMask);
    endLeft = physics->linecast(eye, left, heroMask);
    endRightPrincess = physics->linecast(eye, right, princessMask);
    endLeftPrincess = physics->linecast(eye, left, princessMask);

    // 2. It turns toward the hero only; the left test runs last and wins a tie.
    if (endRight && transform().localScale().x != -1.0f) transform().setLocalScale({-1, 1, 1});
    if (endLeft && transform().localScale().x != 1.0f) transform().setLocalScale({1, 1, 1});

    // 3. What lies within a unit ahead.
    const eng::Vec2 ahead{pos.x + forward() * kProbeRange, eye.y};
    // Cast after the turn above, so both probes look along the new facing: at x = 2 and scale 1
    // they reach from 2 to 1.
    isMove = physics->linecast(eye, ahead, boxMask);
    checkFace = physics->linecast(eye, ahead, wallMask);

    const bool heroInView = endLeft || endRight;
    const bool princessInView = endLeftPrincess || endRightPrincess;

    // 4. Patrol while nothing is in view and the way is clear.
    if (checkMoveIdle && !heroInView && !princessInView && !isMove) {
        // The pause runs down only while the patrol conditions hold; a target coming into view
        // freezes it, and the rest is served afterwards.
        if (timeRanMove > 0) {
            timeRanMove -= eng::deltaTime();
            if (animBool(allAnim, "isMove")) setAnimBool(allAnim, "isMove", false);
        } else {
            walk(kPatrolSpeed);
            if (!animBool(allAnim, "isMove")) setAnimBool(allAnim, "isMove", true);
            if (checkFace) {
                // Turn and pause start in the same frame, so it stands for three seconds already
                // facing away from the wall and then walks back.
                const float sx = transform().localScale().x;
                if (sx == 1.0f) {
                    timeRanMove = kWallPause;
                    transform().setLocalScale({-1, 1, 1});
                } else if (sx == -1.0f) {
                    timeRanMove = kWallPause;
                    transform().setLocalScale({1, 1, 1});
                }
            }
        }
    }

    // 5. The first case that applies.
    const bool striking = animInt(allAnim, "TypeStatus") == 1;
    // An obstacle ahead outranks any target: the enemy stops walking and neither chases nor starts
    // a strike, even with the hero in view.
    if (isMove) {
        if (animBool(allAnim, "isMove") && !striking) setAnimBool(allAnim, "isMove", false);
    } else if (heroInView && !striking) {
        // During a strike "TypeStatus" stays 1 and both target branches are skipped, so no chase
        // or new strike begins until SetkeyEnemy::SetIdle puts it back to 0.
        if (HeroController::Instance) chaseAndStrike(HeroController::Instance->gameObject());
    } else if (princessInView && !striking) {
        if (PrincessControl::Instance) chaseAndStrike(PrincessControl::Instance->gameObject());
    } else if (!checkMoveIdle && !heroInView && animBool(allAnim, "isMove")) {
        // For an enemy that does not patrol, this clears the walking flag a chase left set once
        // its target is out of view; a patrolling one has the flag managed in step 4.
        setAnimBool(allAnim, "isMove", false);
        setAnimInt(allAnim, "TypeStatus", 0);
    }
}

void Enemy1::chaseAndStrike(eng::GameObject& target) {
    // The full distance, height included: a target 0.6 to the side and 0.6 above is about 0.85
    // away, beyond 0.8, so the enemy walks on instead of striking.
    distanceAtk = (target.transform().position() - transform().position()).length();
    if (distanceAtk > kStrikeRange) {
        if (!animBool(allAnim, "isMove")) setAnimBool(allAnim, "isMove", true);
        // The step follows the facing, not the target's side, which is why onUpdate turns the
        // enemy before calling this.
        walk(kChaseSpeed);
    } else {
        // The attack animation switches the attack box on and off through its events.
        if (animBool(allAnim, "isMove")) setAnimBool(allAnim, "isMove", false);
        setAnimInt(allAnim, "TypeStatus", 1);
    }
}

void Enemy1::onContactBegin(const eng::Contact& c) {
    // Further contacts after death are ignored; otherwise each would play the death sound and run
    // the win check again.
    if (isDie || !c.other) return;
    const eng::GameObject& o = *c.other;
    if (o.layer == layers::kLava || o.compareTag(tags::kStoneDrop) || o.compareTag(tags::kGas)) die();
}

void Enemy1::die() {
    // The flag and the animator's "isDie" must both be set before everythingReached runs below,
    // because that check counts this enemy as well.
    isDie = true;
    setAnimBool(allAnim, "isDie", true);
    if (MusicManager::Instance) MusicManager::Instance->SoundEneDie();
    // Held where it died.
    if (ri2d) {
        // With the body collider switched off below, the ground could no longer be relied on to
        // stop a fall.
        ri2d->setGravityScale(0);
        ri2d->setVelocity({0, 0});
    }
    if (boxEne) boxEne->setEnabled(false);
    // Killed mid-swing, the attack animation never reaches its switch-off; a dead enemy's
    // club must not go on killing whoever walks past.
    if (boxAtk) boxAtk->setEnabled(false);
    // HeroWin checks rules::decided() itself, so a level already lost or won is not won again from
    // here.
    if (everythingReached() && HeroController::Instance) HeroController::Instance->HeroWin();
}

// True only when nothing is left to do: the winning pins are gone, the listed enemies are dead,
// and no gold, spawnPrince or chest is still active. Without a map the answer is false; an empty
// enemy list passes the loop.
bool Enemy1::everythingReached() {
    MapController* map = MapController::Instance;
    if (!map) return false;
    if (!rules::winningPinsGone()) return false;
    for (auto& entry : map->allEnemy) {
        eng::GameObject* obj = entry.get();
        Enemy1* e = obj ? obj->getComponent<Enemy1>() : nullptr;
        // An entry that is null or carries no Enemy1 counts as not dead and holds the win back.
        if (!e) return false;
        const bool dead = e->allAnim ? e->allAnim->getBool("isDie") : e->isDie;
        if (!dead) return false;
    }
    auto active = [](eng::GameObject* o) { return o && o->activeInHierarchy(); };
    if (active(map->gold)) return false;
    // Looks at the object's own flag only, while gold and chest must also have active parents to
    // count.
    if (map->spawnPrince && map->spawnPrince->activeSelf()) return false;
    if (active(map->chest)) return false;
    return true;
}
