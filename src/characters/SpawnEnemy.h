#pragma once
#include "engine/core/object.h"

// A spawn point in the map: half a second after it becomes active it takes an enemy from
// the object pool, puts it here and adds it to the map's enemies.
class SpawnEnemy : public eng::Component {
public:
    int typeEnemy = 0;        // 0 spawns an "Enemy1"; any other value spawns nothing
    bool isMoveIdle = false;  // whether the enemy patrols

    static constexpr float kSpawnDelay = 0.5f;

    // Spawns one enemy; reached through the delayed call "InssEnemy".
    void InssEnemy();

    void onEnable() override;
};
