#include "data/SaveData.h"

#include "engine/core/engine.h"
#include "frontend/MenuController.h"

SaveData* SaveData::sa = nullptr;

void SaveData::onCreate() {
    engine().setTargetFrameRate(kTargetFrameRate);
    if (sa && sa != this) {
        engine().destroy(&gameObject());
        return;
    }
    sa = this;
    gameObject().markSurvivesSceneChange();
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
