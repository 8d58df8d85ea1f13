/*
 * Turns attack animation events into changes on ene1: SetIdle lets Enemy1 chase or strike again,
 * and the other two bound the time its attack box can hit.
 */
#include "characters/SetkeyEnemy.h"

#include "characters/Enemy1.h"
#include "engine/anim/animator.h"
#include "engine/physics/collider.h"

void SetkeyEnemy::SetIdle() {
    if (ene1 && ene1->allAnim) ene1->allAnim->setInteger("TypeStatus", 0);
}

void SetkeyEnemy::SetBoxAtk() {
    if (ene1 && ene1->boxAtk) ene1->boxAtk->setEnabled(true);
}

void SetkeyEnemy::OffBoxAtk() {
    if (ene1 && ene1->boxAtk) ene1->boxAtk->setEnabled(false);
}
