/*
 * Writes the player record on quit, pause and focus loss, but only from the instance that sa
 * points to.
 */
#include "data/SaveData.h"

#include "data/PlayerRecord.h"
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"

SaveData* SaveData::sa = nullptr;

void SaveData::onCreate() {
    engine().setTargetFrameRate(kTargetFrameRate);
    eng::keepFirstInstance(sa, this);
}

void SaveData::onDestroy() {
    // A duplicate being destroyed must not clear the pointer to the live instance.
    if (sa == this) sa = nullptr;
}

void SaveData::onAppQuit() {
    if (sa == this) PlayerRecord::save();
}

void SaveData::onAppPause(bool paused) {
    if (paused && sa == this) PlayerRecord::save();
}

void SaveData::onAppFocus(bool focused) {
    if (!focused && sa == this) PlayerRecord::save();
}
