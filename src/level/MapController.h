#pragma once
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "engine/core/object.h"

// On the root of every map: where the hero and the princess start, which pins block the
// hero's way, and the map's gold, chest and enemies. Places the princess when the map starts.
class MapController : public eng::Component {
public:
    // The map in play.
    static MapController* Instance;

    eng::GameObject* spawnHero = nullptr;      // position and local scale (facing) for the hero
    std::int32_t caseVictory = 0;              // per map; nothing reads it
    std::vector<eng::GameObject*> lstKeyWin;   // pins that block the hero; he walks once all are inactive
    std::vector<eng::GameObject*> lstKeyWin2;  // an alternative set; empty when the map has none
    eng::GameObject* water = nullptr;          // nothing reads it
    eng::GameObject* lava = nullptr;           // nothing reads it
    eng::GameObject* gold = nullptr;           // inactive in maps without gold
    eng::GameObject* spawnPrince = nullptr;    // active only in maps with a princess
    eng::GameObject* chest = nullptr;          // inactive in maps without a chest
    // Enemies of the map: the content's, then each one a spawn point makes. Nothing removes one;
    // an entry reads null once its enemy has been destroyed.
    std::vector<eng::Ref<eng::GameObject>> allEnemy;
    bool isHeroMove = false;  // true: the hero never walks in this map

    // The inner edges (world x) of the map's frame walls, "FrameL" and "FrameR"; nullopt when
    // the map has no such pair.
    std::optional<std::pair<float, float>> frameInside() const;
    // Puts a character whose body has been carried into or through a frame wall (a pin flying
    // out pushes with no regard for walls) back inside the frame of the map in play.
    static void keepInsideFrame(eng::GameObject& character);

    // Places the princess again; the game itself never calls it.
    void InitData();
    // Takes a princess from the pool and stands her on spawnPrince, when the map has one.
    void InssPrince();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
};
