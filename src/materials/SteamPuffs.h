#pragma once
#include <array>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace eng {
class ShapeRenderer;
}

// Puffs of steam where water meets lava: a fixed set of drawings made once, each rising, swelling
// and fading for a moment. While none is up the component does nothing; a burst of touches in one
// spot makes one puff, and while every puff is up a new one waits for the oldest to fade, so a
// whole basin boiling over never costs more than the set.
class SteamPuffs : public eng::Component {
public:
    static constexpr int kCapacity = 12;
    static inline SteamPuffs* Instance = nullptr;

    float lifetime = 1.0f;    ///< seconds a puff is seen
    float startSize = 0.35f;  ///< world units across when it appears
    float endSize = 0.9f;     ///< world units across as it vanishes
    float rise = 0.9f;        ///< world units per second upward
    float spacing = 0.4f;     ///< a touch nearer than this to a young puff makes none
    int sortingOrder = 14;    ///< above the liquids and stones, below the characters' win look

    /// Water met lava at `where`: shows a puff there, if the scene has steam.
    static void at(eng::Vec2 where);

    void puff(eng::Vec2 where);
    /// Puffs now in the air.
    int live() const;

    void onCreate() override;
    void onDestroy() override;
    void onUpdate() override;

private:
    struct Puff {
        eng::GameObject* obj = nullptr;
        eng::ShapeRenderer* look = nullptr;
        eng::Vec2 from;
        float age = -1;  // < 0: not in the air
        float drift = 0;
    };
    void place(Puff& p);
    std::array<Puff, kCapacity> puffs_{};
    int made_ = 0;  // puffs made so far, for their small differences
};
