/*
 * Plays the scene's music on one source and effects on another, through a single shared instance.
 * The settings in DataParam hold 0 for on and anything else for muted. The static switches flip a
 * setting, have the living instance apply it and save the record; the named effect methods all go
 * through playOnce, which ignores an unset source or an empty path.
 */
#include "frontend/MusicManager.h"

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/single_instance.h"

MusicManager* MusicManager::Instance = nullptr;

void MusicManager::onCreate() {
    if (!eng::keepFirstInstance(Instance, this)) {
        duplicate_ = true;
        return;
    }
}

void MusicManager::onStart() {
    // A duplicate must stop here, since ControlMusic could start a second track over the
    // survivor's.
    if (duplicate_) return;
    ControlSound();
    ControlMusic();
}

void MusicManager::onDestroy() {
    // A dying duplicate must not clear the pointer to the instance that stays.
    if (Instance == this) Instance = nullptr;
}

void MusicManager::SetMusicBg() {
    const std::string& scene = engine().activeSceneName();
    // Stays null in any other scene, which keeps the current clip.
    const std::string* track = nullptr;
    if (scene == "MainMenu") {
        const std::string* menu[] = {&bgMain1, &bgMain2, &bgMain3};
        track = menu[engine().random().range(0, 3)];
    } else if (scene == "PlayGame") {
        const std::string* level[] = {&bgIngame1, &bgIngame2};
        track = level[engine().random().range(0, 2)];
    }
    if (!music) return;
    if (track) music->setClip(*track);
    // With music off the clip has still been chosen, so a later ControlMusic starts the right
    // track.
    if (DataParam::music == 0) {
        music->setMute(false);
        music->play();
    }
}

void MusicManager::ControlMusic() {
    if (!music) return;
    if (DataParam::music != 0) {
        music->setMute(true);
    } else {
        music->setMute(false);
        music->play();
    }
}

void MusicManager::ControlSound() {
    if (sound) sound->setMute(DataParam::sound != 0);
}

void MusicManager::SwitchMusic() {
    // The click is requested before the flip, so it is issued under the old setting.
    if (Instance) Instance->ClickBtn();
    DataParam::music = DataParam::music != 0 ? 0 : 1;
    if (Instance) Instance->ControlMusic();
    PlayerRecord::save();
}

void MusicManager::SwitchSound() {
    if (Instance) Instance->ClickBtn();
    DataParam::sound = DataParam::sound != 0 ? 0 : 1;
    if (Instance) Instance->ControlSound();
    PlayerRecord::save();
}

void MusicManager::playOnce(const std::string& clipPath) {
    if (sound && !clipPath.empty()) sound->playOneShot(clipPath);
}

void MusicManager::ClickBtn() { playOnce(clickbutton); }
void MusicManager::ClickPlayGame() { playOnce(clickPlaygame); }
void MusicManager::WinSound() { playOnce(winSound); }
void MusicManager::LoseSound() { playOnce(loseSound); }
void MusicManager::HeroWinSound() { playOnce(herowin); }
void MusicManager::RescuePrincess() { playOnce(rescueprincess); }
void MusicManager::PrincessDie() { playOnce(princessDie); }
void MusicManager::HeroDie() { playOnce(heroDie); }
void MusicManager::LavaXwater() { playOnce(lavaxwater); }
void MusicManager::SoundEneDie() { playOnce(enemydie); }
void MusicManager::DragKey_sound() { playOnce(dragKey); }
void MusicManager::RefuseKey_sound() { playOnce(refuseKey); }
void MusicManager::Chest_Drop() { playOnce(chestDrop); }
