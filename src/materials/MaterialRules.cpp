#include "materials/MaterialRules.h"

#include "engine/core/object.h"
#include "level/ObjectPooler.h"
#include "level/Tags.h"

namespace materials {

void showStoneBurst(eng::Vec3 worldPos) {
    if (!ObjectPooler::sharedInstance) return;
    eng::GameObject* burst = ObjectPooler::sharedInstance->GetPooledObject(tags::kParticleStone);
    if (!burst) return;
    burst->transform().setPosition(worldPos);
    burst->setActive(true);
}

}  // namespace materials
