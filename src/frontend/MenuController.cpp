#include "frontend/MenuController.h"

#include <algorithm>
#include <cmath>

#include "data/DataParam.h"
#include "data/TimeHeart.h"
#include "engine/anim/animator.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/MusicManager.h"
#include "level/LoadingScene.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"

MenuController* MenuController::mc = nullptr;

namespace {
void play(eng::Animator* a, const char* state) {
    if (a) a->play(state);
}
void show(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
eng::PrefStore* store() {
    auto* e = eng::Engine::current();
    return e ? &e->prefs() : nullptr;
}

// The hearts earned while the game was closed. The first heart comes once the seconds that
// were left have passed, each further one a full countdown later; what was used up is stored,
// so coming back to the menu again grants nothing twice.
void offlineRefill(eng::PrefStore& prefs) {
    if (DataParam::timeheart < 1 || !prefs.hasKey(DataParam::LASTTIMEHEART)) return;
    auto last = eng::clock::parse(prefs.getString(DataParam::LASTTIMEHEART));
    if (!last) {
        eng::log::warn("hearts: unreadable \"lasttimeheart\" entry; no hearts refilled");
        return;
    }
    double now = eng::clock::now();
    double elapsed = now - *last;
    if (elapsed < DataParam::timeheart) return;
    const double period = TimeHeart::kCountdownSeconds;
    double beyond = elapsed - DataParam::timeheart;   // time since the first heart was due
    double further = std::floor(beyond / period);
    int hearts = std::max(0, DataParam::healthcount);
    int granted = static_cast<int>(std::min<double>(TimeHeart::kMaxHearts, 1.0 + further));
    hearts = std::min(TimeHeart::kMaxHearts, hearts + granted);
    DataParam::healthcount = hearts;
    if (hearts >= TimeHeart::kMaxHearts) {
        DataParam::timeheart = 0;
    } else {
        double intoPeriod = beyond - further * period;   // 0 <= intoPeriod < period
        DataParam::timeheart = TimeHeart::kCountdownSeconds - static_cast<int>(intoPeriod);
    }
    prefs.setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
    prefs.setInt(DataParam::TIMEHEART, DataParam::timeheart);
    prefs.setString(DataParam::LASTTIMEHEART, eng::clock::format(now));
}
}  // namespace

// ---- creation, load and save

void MenuController::onCreate() {
    mc = this;
    WriteFirstRunDefaults();
    play(animUI, "OnUI");
    LoadData();
}

void MenuController::onDestroy() {
    // Nothing may call into a menu that is gone; the full save is static and needs none.
    if (mc == this) mc = nullptr;
}

void MenuController::WriteFirstRunDefaults() {
    auto* prefs = store();
    if (!prefs || prefs->hasKey(DataParam::USERNAME)) return;
    prefs->setString(DataParam::USERNAME, DataParam::kFirstRunUserName);
    prefs->setInt(DataParam::CURRENTLEVEL, 0);
    prefs->setInt(DataParam::PROCESSINGAME, 0);
    prefs->setInt(DataParam::COUNTHEALTH, 3);
    prefs->setInt(DataParam::TIMEHEART, 0);
    prefs->setInt(DataParam::GOLD, 0);
    prefs->setInt(DataParam::TUTORIAL, 0);
    prefs->setInt(DataParam::RATE, 0);
}

void MenuController::LoadData() {
    auto* prefs = store();
    if (!prefs) return;
    DataParam::currentlevel = prefs->getInt(DataParam::CURRENTLEVEL);
    DataParam::currenProcess = prefs->getInt(DataParam::PROCESSINGAME);
    DataParam::healthcount = prefs->getInt(DataParam::COUNTHEALTH);
    DataParam::timeheart = prefs->getInt(DataParam::TIMEHEART);
    DataParam::music = prefs->getInt(DataParam::MUSICSETTING);
    DataParam::sound = prefs->getInt(DataParam::SOUNDSETTING);
    DataParam::totalGold = prefs->getInt(DataParam::GOLD);
    DataParam::tutorial = prefs->getInt(DataParam::TUTORIAL);
    DataParam::rate = prefs->getInt(DataParam::RATE);
    // Both pick a map and a place on the progress strip: keep them where those exist.
    DataParam::clampLoaded();
    offlineRefill(*prefs);
}

void MenuController::SaveData() {
    auto* prefs = store();
    if (!prefs) return;
    prefs->setInt(DataParam::CURRENTLEVEL, DataParam::currentlevel);
    prefs->setInt(DataParam::PROCESSINGAME, DataParam::currenProcess);
    prefs->setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
    prefs->setInt(DataParam::TIMEHEART, DataParam::timeheart);
    prefs->setInt(DataParam::MUSICSETTING, DataParam::music);
    prefs->setInt(DataParam::SOUNDSETTING, DataParam::sound);
    prefs->setInt(DataParam::GOLD, DataParam::totalGold);
    prefs->setInt(DataParam::RATE, DataParam::rate);
    // A tutorial left half done starts again from its first step.
    if (DataParam::tutorial < 2) DataParam::tutorial = 0;
    prefs->setInt(DataParam::TUTORIAL, DataParam::tutorial);
    prefs->save();
}

// ---- start and the menu's captions

void MenuController::onStart() {
    InitData();
    LoadDataSound();
    if (MusicManager::Instance) MusicManager::Instance->SetMusicBg();
}

void MenuController::InitData() {
    LoadDataSound();
    if (txtLevel) txtLevel->setText("LEVEL " + std::to_string(DataParam::currentlevel + 1) + "/125");
}

void MenuController::LoadDataSound() {
    show(onMusic, DataParam::music == 0);
    show(offMusic, DataParam::music != 0);
    show(onSound, DataParam::sound == 0);
    show(offSound, DataParam::sound != 0);
}

// ---- buttons

void MenuController::BtnPlayGame() {
    if (MusicManager::Instance) MusicManager::Instance->ClickPlayGame();
    if (DataParam::healthcount < 1) {
        if (heartSlider) heartSlider->setValue(static_cast<float>(DataParam::healthcount));
        show(heartPanel, true);
        return;
    }
    if (TrackingManager::instance) TrackingManager::instance->MainMenu("PlayGame");
    play(animUI, "OnUI");
    LoadingScene::scenes = "PlayGame";
    show(loadingPanel, true);
}

void MenuController::BtnSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    if (TrackingManager::instance) TrackingManager::instance->MainMenu("ClickSetting");
    play(animUI, "OffUI");
    if (animSetting) {
        animSetting->gameObject().setActive(true);
        animSetting->play("OnSetting");
    }
}

void MenuController::ExitSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    play(animUI, "OnUI");
    if (!animSetting) return;
    animSetting->play("OffSetting");
    float t = animSetting->currentStateLength();
    startRoutine(OffSetting(t));
}

eng::Routine MenuController::OffSetting(float time) {
    co_await eng::waitSeconds(time);
    if (animSetting) animSetting->gameObject().setActive(false);
}

void MenuController::MusicSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    if (DataParam::music != 0) {
        DataParam::music = 0;
        show(onMusic, true);
        show(offMusic, false);
    } else {
        DataParam::music = 1;
        show(onMusic, false);
        show(offMusic, true);
    }
    if (MusicManager::Instance) MusicManager::Instance->ControlMusic();
}

void MenuController::SoundSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    if (DataParam::sound != 0) {
        DataParam::sound = 0;
        show(onSound, true);
        show(offSound, false);
    } else {
        DataParam::sound = 1;
        show(onSound, false);
        show(offSound, true);
    }
    if (MusicManager::Instance) MusicManager::Instance->ControlSound();
}

// ---- hearts

void MenuController::RewardHeart() {
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo(3);
}

void MenuController::BtnExitHeartPanel() { show(heartPanel, false); }

void MenuController::VdPlusHeart() {
    auto* prefs = store();
    if (!prefs) return;
    if (DataParam::healthcount < 0) {
        DataParam::healthcount = 0;
        prefs->setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
        prefs->save();
    }
    if (DataParam::healthcount > TimeHeart::kMaxHearts - 1) return;
    DataParam::healthcount += 1;
    prefs->setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
    prefs->save();
    if (heartSlider) heartSlider->setValue(static_cast<float>(DataParam::healthcount));
    if (DataParam::healthcount >= TimeHeart::kMaxHearts) show(heartPanel, false);
}
