#include "data/SaveData.h"

#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "frontend/MenuController.h"

SaveData* SaveData::sa = nullptr;

void SaveData::onCreate() {
    engine().setTargetFrameRate(kTargetFrameRate);
    eng::keepFirstInstance(sa, this);
}

void SaveData::onDestroy() {
    if (sa == this) sa = nullptr;
}

void SaveData::onAppQuit() {
    if (sa == this) MenuController::SaveData();
}

void SaveData::onAppPause(bool paused) {
    if (paused && sa == this) MenuController::SaveData();
}

void SaveData::onAppFocus(bool focused) {
    if (!focused && sa == this) MenuController::SaveData();
}
