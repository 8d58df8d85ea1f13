/*
 * Runs the main menu on top of the static player record in DataParam. Creation fills the record
 * from the preference store and start shows it; button handlers then change the record or the
 * panels and refresh the pictures. Hearts gate play: with none left the heart panel opens instead
 * of the loading panel, and a finished reward video comes back through a listener to add one.
 * Scene references and services may be null and are checked before use.
 */
#include "frontend/MenuController.h"

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "data/TimeHeart.h"
#include "engine/anim/animator.h"
#include "engine/core/engine.h"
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
// Accepts null, so a scene may leave out a panel or picture.
void show(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
eng::PrefStore* store() {
    auto* e = eng::Engine::current();
    return e ? &e->prefs() : nullptr;
}

}  // namespace

// ---- creation, load and save

void MenuController::onCreate() {
    mc = this;
    // The callback holds `this`, so onDestroy must remove it. The mc test lets only the current
    // menu grant the heart when two are alive.
    rewardListener_ = AdsManager::listenForRewards([this](int kind) {
        if (kind == AdsManager::kPlusHeart && mc == this) VdPlusHeart();
    });
    // Must come before LoadData, so that a first run loads the defaults just written.
    WriteFirstRunDefaults();
    play(animUI, "OnUI");
    LoadData();
}

void MenuController::onDestroy() {
    AdsManager::stopListening(rewardListener_);
    // Nothing may call into a menu that is gone; the full save is static and needs none.
    if (mc == this) mc = nullptr;
}

void MenuController::WriteFirstRunDefaults() {
    if (auto* prefs = store()) PlayerRecord::writeFirstRunDefaults(*prefs);
}

void MenuController::LoadData() {
    if (auto* prefs = store()) PlayerRecord::load(*prefs);
}

void MenuController::SaveData() { PlayerRecord::save(); }

// ---- start and the menu's captions

void MenuController::onStart() {
    InitData();
    LoadDataSound();
    if (MusicManager::Instance) MusicManager::Instance->SetMusicBg();
}

void MenuController::InitData() {
    LoadDataSound();
    // The stored level counts from 0: currentlevel 0 reads "LEVEL 1/125".
    if (txtLevel) txtLevel->setText("LEVEL " + std::to_string(DataParam::currentlevel + 1) + "/125");
}

// A stored 0 means on and any other value off; exactly one picture of each pair is shown.
void MenuController::LoadDataSound() {
    show(onMusic, DataParam::music == 0);
    show(offMusic, DataParam::music != 0);
    show(onSound, DataParam::sound == 0);
    show(offSound, DataParam::sound != 0);
}

// ---- buttons

void MenuController::BtnPlayGame() {
    if (MusicManager::Instance) MusicManager::Instance->ClickPlayGame();
    // Only checks the hearts; none is taken here.
    if (DataParam::healthcount < 1) {
        if (heartSlider) heartSlider->setValue(static_cast<float>(DataParam::healthcount));
        show(heartPanel, true);
        return;
    }
    if (TrackingManager::instance) TrackingManager::instance->MainMenu("PlayGame");
    play(animUI, "OnUI");
    // Set the target before showing the panel, since showing it starts the scene switch.
    LoadingScene::scenes = "PlayGame";
    show(loadingPanel, true);
}

void MenuController::BtnSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    if (TrackingManager::instance) TrackingManager::instance->MainMenu("ClickSetting");
    play(animUI, "OffUI");
    if (animSetting) {
        // The panel is hidden after closing, so it is activated before its opening state plays.
        animSetting->gameObject().setActive(true);
        animSetting->play("OnSetting");
    }
}

void MenuController::ExitSetting() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    play(animUI, "OnUI");
    if (!animSetting) return;
    animSetting->play("OffSetting");
    // Read after play(), so that the wait matches the closing state.
    float t = animSetting->currentStateLength();
    startRoutine(OffSetting(t));
}

eng::Routine MenuController::OffSetting(float time) {
    co_await eng::waitSeconds(time);
    // Tested again because the routine resumes later, after the wait.
    if (animSetting) animSetting->gameObject().setActive(false);
}

void MenuController::MusicSetting() {
    MusicManager::SwitchMusic();
    LoadDataSound();
}

void MenuController::SoundSetting() {
    MusicManager::SwitchSound();
    LoadDataSound();
}

// ---- hearts

void MenuController::RewardHeart() {
    // Grants nothing itself; the heart arrives through the listener set in onCreate.
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo(3);
}

void MenuController::BtnExitHeartPanel() { show(heartPanel, false); }

// Adds one heart, up to kMaxHearts, and saves the record. Without a store nothing changes.
void MenuController::VdPlusHeart() {
    auto* prefs = store();
    if (!prefs) return;
    // A negative count is reset and stored first, so -2 becomes 0 and then 1, not -1.
    if (DataParam::healthcount < 0) {
        DataParam::healthcount = 0;
        prefs->setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
        prefs->save();
    }
    // Already full: the reward is dropped and the panel is left as it is.
    if (DataParam::healthcount > TimeHeart::kMaxHearts - 1) return;
    DataParam::healthcount += 1;
    PlayerRecord::save(*prefs);
    if (heartSlider) heartSlider->setValue(static_cast<float>(DataParam::healthcount));
    // Closes the panel only once the hearts are full; until then the player can ask for another.
    if (DataParam::healthcount >= TimeHeart::kMaxHearts) show(heartPanel, false);
}
