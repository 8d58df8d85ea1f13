/*
 * Spawns one pooled enemy in two delayed steps: onEnable schedules BuildEnemyAhead at 0.1 s and
 * InssEnemy at 0.5 s, so the pool can prepare the object before it is taken.
 */
#include "characters/SpawnEnemy.h"

#include "characters/Enemy1.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"

namespace {
constexpr const char* kEnemyTag = "Enemy1";
}  // namespace

void SpawnEnemy::onEnable() {
    invoke("InssEnemy", kSpawnDelay);
    // Built while the half second passes, off the main thread.
    if (typeEnemy == 0) invoke("BuildEnemyAhead", kBuildAheadDelay);
}

void SpawnEnemy::BuildEnemyAhead() {
    if (typeEnemy == 0 && ObjectPooler::sharedInstance) ObjectPooler::sharedInstance->buildAhead(kEnemyTag);
}

void SpawnEnemy::InssEnemy() {
    if (typeEnemy != 0) return;
    if (!ObjectPooler::sharedInstance) return;
    eng::GameObject* obj = ObjectPooler::sharedInstance->GetPooledObject(kEnemyTag);
    if (!obj) return;
    obj->transform().setPosition(transform().position());
    obj->transform().setLocalScale(transform().localScale());
    obj->setActive(true);
    // InitData leaves this flag alone, so without this line a reused enemy would keep the patrol
    // setting of its previous spawn.
    if (auto* enemy = obj->getComponent<Enemy1>()) enemy->checkMoveIdle = isMoveIdle;
    // Enemy1::everythingReached walks this list, so the enemy counts toward the win only once it
    // is added.
    if (MapController::Instance) MapController::Instance->allEnemy.push_back(obj);
}
