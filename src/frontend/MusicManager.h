#pragma once
#include <string>

#include "engine/core/object.h"

namespace eng {
class AudioSource;
}  // namespace eng

// Background music and every sound effect. One instance survives scene changes; later
// copies destroy themselves.
class MusicManager : public eng::Component {
public:
    static MusicManager* Instance;

    eng::AudioSource* music = nullptr;  // background track
    eng::AudioSource* sound = nullptr;  // one-shot effects
    // The clips, by resource path of their recipes ("audio/click").
    std::string bgMain1;
    std::string bgMain2;
    std::string bgMain3;
    std::string bgIngame1;
    std::string bgIngame2;
    std::string clickbutton;
    std::string clickPlaygame;
    std::string winSound;
    std::string loseSound;
    std::string herowin;
    std::string rescueprincess;
    std::string princessDie;
    std::string heroDie;
    std::string lavaxwater;
    std::string enemydie;
    std::string dragKey;
    std::string chestDrop;
    std::string refuseKey;  // a swipe the wrong way

    // Picks a random track for the active scene and starts it when music is on.
    void SetMusicBg();
    // Mutes the music, or unmutes it and restarts its track from the beginning.
    void ControlMusic();
    // Mutes or unmutes the effects.
    void ControlSound();

    // The music and sound switches of the menu and of a level, one behaviour for both: a click,
    // the setting flipped, applied when a music manager lives (it works without one) and saved.
    static void SwitchMusic();
    static void SwitchSound();

    // One-shot effects.
    void ClickBtn();
    void ClickPlayGame();
    void WinSound();
    void LoseSound();
    void HeroWinSound();
    void RescuePrincess();
    void PrincessDie();
    void HeroDie();
    void LavaXwater();
    void SoundEneDie();
    void DragKey_sound();
    void Chest_Drop();
    void RefuseKey_sound();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    void playOnce(const std::string& clipPath);
    bool duplicate_ = false;
};
