/*
 * Registers the hero types and the receiver of his jump events. One template serves HeroController
 * and Hero1, so both offer the same fields and operations, and a member added there reaches both.
 */
#include "characters/Hero1.h"
#include "characters/HeroController.h"
#include "characters/SetKeyHero.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"
#include "engine/render/renderer.h"
#include "game_registry.h"

namespace {
// The hero's content fields and operations, on HeroController and on its variant.
template <class T>
void registerHero(const std::string& name) {
    // A pointer such as &HeroController::isRun belongs to the base class; the casts make it a
    // member pointer of T, which works as long as T is HeroController or derives from it.
    // gamecontrol and ri2d are not bound, since onCreate fills them.
    eng::registry()
        .component<T>(name)
        .field("skeMecamin", static_cast<eng::Renderer * T::*>(&HeroController::skeMecamin))
        .field("allAnim", static_cast<eng::Animator * T::*>(&HeroController::allAnim))
        .field("isRun", static_cast<bool T::*>(&HeroController::isRun))
        .field("isDie", static_cast<bool T::*>(&HeroController::isDie))
        .field("timeJupm", static_cast<float T::*>(&HeroController::timeJupm))
        .field("timeMove", static_cast<float T::*>(&HeroController::timeMove))
        .op("InitData", static_cast<void (T::*)()>(&HeroController::InitData))
        .op("HeroMove", static_cast<void (T::*)()>(&HeroController::HeroMove))
        .op("HeroWin", static_cast<void (T::*)()>(&HeroController::HeroWin));
}
}  // namespace

// Registers this subsystem's component types with the reflection registry.
void registerHeroComponents() {
    registerHero<HeroController>("HeroController");
    registerHero<Hero1>("Hero1");
    eng::registry()
        .component<SetKeyHero>("SetKeyHero")
        .field("_hero", &SetKeyHero::_hero)
        .op("OffJump1", &SetKeyHero::OffJump1)
        .op("SetJump2", &SetKeyHero::SetJump2);
}
