#pragma once
#include <string>

#include "engine/core/object.h"

namespace eng {
class Animator;
class Text;
class Slider;
}  // namespace eng

// The main menu: loads the player record when the menu is created, shows the level line,
// starts play, runs the settings panel and its switches, and the out-of-hearts panel.
class MenuController : public eng::Component {
public:
    // The last menu controller created; never cleared, so callers reach SaveData and
    // VdPlusHeart through it even after the menu scene has gone (check it for null).
    static MenuController* mc;

    eng::GameObject* loadingPanel = nullptr;  // showing it starts the scene switch
    eng::GameObject* onSound = nullptr;
    eng::GameObject* offSound = nullptr;
    eng::GameObject* onMusic = nullptr;
    eng::GameObject* offMusic = nullptr;
    eng::Animator* animUI = nullptr;        // main panel: "OnUI" / "OffUI"
    eng::Text* txtLevel = nullptr;          // "LEVEL n/125"
    eng::GameObject* heartPanel = nullptr;  // out-of-hearts panel
    eng::Slider* heartSlider = nullptr;     // hearts on that panel
    eng::Animator* animSetting = nullptr;   // settings panel: "OnSetting" / "OffSetting"

    // Store to record, then the hearts earned while the game was closed.
    void LoadData();
    // Record to store and an explicit save. Uses nothing of the menu, so it works with no
    // menu alive (from the play scene, on quit).
    static void SaveData();
    // The first-run values, written only when the store has no "username" entry.
    static void WriteFirstRunDefaults();

    // Switch pictures and the level line from the record.
    void InitData();
    // The switch pictures again.
    void LoadDataSound();

    // Button handlers.
    void BtnPlayGame();
    void BtnSetting();
    void ExitSetting();
    void MusicSetting();
    void SoundSetting();
    void RewardHeart();  // asks for a heart video (kind 3)
    void BtnExitHeartPanel();
    // The heart reward, called by the ad adapter when a heart video closes.
    void VdPlusHeart();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    int rewardListener_ = 0;  // for the heart video
    // Hides the settings panel after the closing animation's length.
    eng::Routine OffSetting(float time);
};
