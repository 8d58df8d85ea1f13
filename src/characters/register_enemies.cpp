/*
 * Describes the enemy, its spawner, its animation event receiver and the princess to the
 * reflection registry, binding each public member to a name. The names are plain strings, so
 * renaming a member in C++ does not change the name it is registered under.
 */
#include "characters/Enemy1.h"
#include "characters/PrincessControl.h"
#include "characters/SetkeyEnemy.h"
#include "characters/SpawnEnemy.h"
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"
#include "engine/physics/collider.h"
#include "game_registry.h"

// Registers this subsystem's component types with the reflection registry.
void registerEnemiesComponents() {
    auto& r = eng::registry();
    // The private members stay out: ri2d is looked up in onCreate, and timeRanMove starts at 0.
    r.component<Enemy1>("Enemy1")
        .field("allAnim", &Enemy1::allAnim)
        .field("endRight", &Enemy1::endRight)
        .field("endLeft", &Enemy1::endLeft)
        .field("endRightPrincess", &Enemy1::endRightPrincess)
        .field("endLeftPrincess", &Enemy1::endLeftPrincess)
        .field("isMove", &Enemy1::isMove)
        .field("distanceAtk", &Enemy1::distanceAtk)
        .field("boxAtk", &Enemy1::boxAtk)
        .field("isDie", &Enemy1::isDie)
        .field("boxEne", &Enemy1::boxEne)
        .field("checkMoveIdle", &Enemy1::checkMoveIdle)
        .field("checkFace", &Enemy1::checkFace)
        .op("InitData", &Enemy1::InitData);
    // "InssEnemy" and "BuildEnemyAhead" are the same strings SpawnEnemy::onEnable passes to
    // invoke, so a change to either has to be made in both places.
    r.component<SpawnEnemy>("SpawnEnemy")
        .field("typeEnemy", &SpawnEnemy::typeEnemy)
        .field("isMoveIdle", &SpawnEnemy::isMoveIdle)
        .op("InssEnemy", &SpawnEnemy::InssEnemy)
        .op("BuildEnemyAhead", &SpawnEnemy::BuildEnemyAhead);
    r.component<SetkeyEnemy>("SetkeyEnemy")
        .field("ene1", &SetkeyEnemy::ene1)
        .op("SetIdle", &SetkeyEnemy::SetIdle)
        .op("SetBoxAtk", &SetkeyEnemy::SetBoxAtk)
        .op("OffBoxAtk", &SetkeyEnemy::OffBoxAtk);
    // Instance is not bound; it is static and onCreate sets it.
    r.component<PrincessControl>("PrincessControl")
        .field("allAnim", &PrincessControl::allAnim)
        .field("isDie", &PrincessControl::isDie)
        .op("InitData", &PrincessControl::InitData);
}
