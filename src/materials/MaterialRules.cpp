/*
 * Two contact helpers shared by the materials: one puts a pooled burst at a given place, the other
 * sorts a contact by the layer that was touched and passes its speed to the screen shake.
 */
#include "materials/MaterialRules.h"

#include "engine/core/object.h"
#include "frontend/ScreenShake.h"
#include "level/Layers.h"
#include "level/ObjectPooler.h"
#include "level/Tags.h"

namespace materials {

void showStoneBurst(eng::Vec3 worldPos) {
    if (!ObjectPooler::sharedInstance) return;
    eng::GameObject* burst = ObjectPooler::sharedInstance->GetPooledObject(tags::kParticleStone);
    if (!burst) return;
    // Moved while still off, so it comes on already in its new place.
    burst->transform().setPosition(worldPos);
    burst->setActive(true);
}

void noteLanding(const eng::Contact& c) {
    if (!c.other) return;
    switch (c.other->layer) {
        case layers::kWater:
        case layers::kLava:
        case layers::kGas:
        case layers::kHero:
        case layers::kPrincess:
        case layers::kEnemy:
            return;
        // Layers without a case count as surfaces.
        default:
            ScreenShake::landed(c.impactSpeed());
    }
}

}  // namespace materials
