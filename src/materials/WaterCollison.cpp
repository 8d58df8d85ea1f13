#include "materials/WaterCollison.h"

#include "frontend/MusicManager.h"
#include "level/Layers.h"
#include "level/ObjectPooler.h"
#include "level/Tags.h"
#include "materials/MaterialRules.h"
#include "materials/SteamPuffs.h"

void WaterCollison::onContactBegin(const eng::Contact& c) {
    eng::GameObject* other = c.other;
    if (!other || other->layer != layers::kLava) return;
    // Several touches can be reported from one physics step; a particle that has already
    // turned into stone must not make a second stone at the same place.
    if (!gameObject().activeInHierarchy() || !other->activeInHierarchy()) return;
    SteamPuffs::at((other->transform().position().xy() + transform().position().xy()) * 0.5f);
    InssStone(other->transform());
    InssStone(transform());
    if (MusicManager::Instance) MusicManager::Instance->LavaXwater();
}

void WaterCollison::InssStone(eng::Transform& trans) {
    if (ObjectPooler::sharedInstance) {
        if (eng::GameObject* stone = ObjectPooler::sharedInstance->GetPooledObject(tags::kStone)) {
            stone->transform().setPosition(trans.position());
            stone->setActive(true);
        }
    }
    InssParticleStone(trans);
    trans.gameObject().setActive(false);
}

void WaterCollison::InssParticleStone(eng::Transform& spawn) { materials::showStoneBurst(spawn.position()); }
