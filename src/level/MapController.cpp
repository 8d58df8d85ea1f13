#include "level/MapController.h"

#include "level/ObjectPooler.h"
#include "level/Tags.h"

MapController* MapController::Instance = nullptr;

void MapController::onCreate() { Instance = this; }

void MapController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void MapController::onStart() { InssPrince(); }

void MapController::InitData() { InssPrince(); }

void MapController::InssPrince() {
    if (!spawnPrince || !spawnPrince->activeSelf()) return;
    ObjectPooler* pool = ObjectPooler::sharedInstance;
    if (!pool) return;
    eng::GameObject* princess = pool->GetPooledObject(tags::kPrincess);
    if (!princess) return;
    princess->transform().setPosition(spawnPrince->transform().position());
    princess->transform().setLocalScale(spawnPrince->transform().localScale());
    princess->setActive(true);
}
