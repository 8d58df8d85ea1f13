#pragma once
#include "engine/core/object.h"

// A spawn point in the map: half a second after it becomes active it takes an enemy from
// the object pool, puts it here and adds it to the map's enemies.
class SpawnEnemy : public eng::Component {
public:
    int typeEnemy = 0;        // 0 spawns an "Enemy1"; any other value spawns nothing
    bool isMoveIdle = false;  // whether the enemy patrols

    static constexpr float kSpawnDelay = 0.5f;
    // When the enemy is asked to be built ahead: after the frames that bring the map in and
    // start it, which are the heaviest of a level, and well before the spawn.
    static constexpr float kBuildAheadDelay = 0.1f;

    // Spawns one enemy; reached through the delayed call "InssEnemy".
    void InssEnemy();
    // Has the pool build the enemy off the main thread; the delayed call "BuildEnemyAhead".
    void BuildEnemyAhead();

    void onEnable() override;
};
