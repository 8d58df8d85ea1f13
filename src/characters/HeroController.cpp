#include "characters/HeroController.h"

#include <string_view>

#include "characters/PrincessControl.h"
#include "engine/anim/animator.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "frontend/MusicManager.h"
#include "level/GameController.h"
#include "level/Layers.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
#include "level/MapController.h"
#include "level/Tags.h"

HeroController* HeroController::Instance = nullptr;

void HeroController::onCreate() {
    Instance = this;
    ri2d = getComponent<eng::RigidBody>();
    gamecontrol = GameController::Instance;
}

void HeroController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

bool HeroController::param(const char* name) const { return allAnim && allAnim->getBool(name); }

void HeroController::setParam(const char* name, bool v) {
    if (allAnim) allAnim->setBool(name, v);
}

bool HeroController::facesLeft() const { return transform().localScale().x == 1.0f; }

void HeroController::InitData() {
    if (allAnim) allAnim->setInteger("TypeStatus", 0);
}

void HeroController::Update() {
    HeroMove();
    MapController::keepInsideFrame(gameObject());
    // A nudge for a hero stuck at a ledge; it works for the dead too, as it always has.
    if (auto* in = engine().module<eng::Input>(); in && in->keyPressed("space") && ri2d)
        ri2d->addForce({0, kKeyboardLift});
}

void HeroController::HeroMove() {
    if (isDie) return;
    const float dt = eng::deltaTime();
    const bool won = gamecontrol && gamecontrol->isWin;
    const MapController* map = MapController::Instance;
    const bool mapHoldsHero = map && map->isHeroMove;
    if (isRun && !won && !mapHoldsHero) {
        if (timeMove > 0) {
            timeMove -= dt;
        } else {
            if (!param("isMove")) setParam("isMove", true);
            // Along his own axes: his rotation applies, his scale does not. The body keeps its
            // velocity, so gravity and collisions still act on him.
            const eng::Vec2 dir = transform().transformDirection({facesLeft() ? -1.0f : 1.0f, 0});
            transform().translate(eng::Vec3(dir * (kWalkSpeed * dt), 0));
            // Water pressing against his walk (a puddle on a ramp) may slow him but never hold
            // him: what of its push is more than 0.7 of his pace is spent, so he keeps a third
            // of it. A hop's own push back is less, so hops are untouched.
            if (ri2d) {
                const eng::Vec2 v = ri2d->velocity();
                const float against = -eng::dot(v, dir);
                if (against > kMostPushBack) ri2d->setVelocity(v + dir * (against - kMostPushBack));
            }
        }
    }
    if (timeJupm > 0) timeJupm -= dt;
    if (isRun && (param("jump") || param("jump2")) && timeJupm <= 0) {
        timeJupm = kJumpCooldown;
        // The hop pushes back against the walk, so he lands on the stone rather than past it.
        if (ri2d) ri2d->setVelocity({facesLeft() ? kJumpBack : -kJumpBack, kJumpUp});
    }
}

void HeroController::turnTowardGoal() {
    eng::GameObject* goal = nullptr;
    if (MapController* map = MapController::Instance; map && map->chest && map->chest->activeInHierarchy())
        goal = map->chest;
    else if (PrincessControl::Instance)
        goal = &PrincessControl::Instance->gameObject();
    if (!goal) return;
    const float x = transform().position().x;
    const float gx = goal->transform().position().x;
    transform().setLocalScale({x > gx ? 1.0f : -1.0f, 1, 1});
}

void HeroController::onContactStay(const eng::Contact& c) {
    if (isDie || !c.other) return;
    const eng::GameObject& other = *c.other;
    if (param("jump2")) setParam("jump2", false);
    const bool stone = other.compareTag(tags::kStone);
    if (other.layer == layers::kGround || stone) turnTowardGoal();
    const bool won = gamecontrol && gamecontrol->isWin;
    if (stone && !param("jump") && !won && timeJupm <= 0 && isRun) {
        setParam("jump2", false);
        setParam("jump", true);
    }
}

void HeroController::onOverlapBegin(eng::Collider& otherCollider) {
    if (isDie) return;
    eng::GameObject& other = otherCollider.gameObject();
    auto won = [&] { return gamecontrol && gamecontrol->isWin; };
    const std::string_view name = other.name;
    if (name == "gold" && !won()) HeroWin();
    if ((name == "chest" || other.compareTag(tags::kPrincess)) && !won()) {
        if (ri2d) ri2d->setVelocity({0, 0});
        HeroWin();
    }
    LossCause cause = LossCause::None;
    if (other.layer == layers::kLava)
        cause = LossCause::HeroInLava;
    else if (other.compareTag(tags::kBoxEneAtk))
        cause = LossCause::HeroCaught;
    else if (other.compareTag(tags::kStoneDrop))
        cause = LossCause::HeroCrushed;
    else if (other.compareTag(tags::kGas) && !won())
        cause = LossCause::HeroGassed;
    if (cause != LossCause::None && !rules::decided()) {
        LevelLoss::record(cause);
        die();
    }
}

void HeroController::die() {
    isDie = true;
    setParam("isDie", true);
    if (MusicManager::Instance) MusicManager::Instance->HeroDie();
    rules::loseLevel();
}

void HeroController::HeroWin() {
    if (param("isMove")) setParam("isMove", false);
    setParam("jump", false);
    setParam("jump2", false);
    if (allAnim) allAnim->setInteger("TypeStatus", 1);
    if (gamecontrol) gamecontrol->isWin = true;
    // After a loss he shows his win but the level stays lost; a level already won is not won
    // (nor paid) twice.
    if (rules::decided()) return;
    if (MusicManager::Instance) MusicManager::Instance->HeroWinSound();
    rules::winLevel();
}
