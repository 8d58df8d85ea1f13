/*
 * Passes jump animation events on to the "jump" and "jump2" parameters that HeroController reads
 * for its hops.
 */
#include "characters/SetKeyHero.h"

#include "characters/HeroController.h"
#include "engine/anim/animator.h"

void SetKeyHero::OffJump1() {
    if (_hero && _hero->allAnim) _hero->allAnim->setBool("jump", false);
}

void SetKeyHero::SetJump2() {
    if (_hero && _hero->allAnim) _hero->allAnim->setBool("jump2", true);
}
