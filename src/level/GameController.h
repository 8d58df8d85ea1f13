#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "level/DesignReward.h"

namespace eng {
class Animator;
class Text;
class Slider;
class Random;
}  // namespace eng

// Runs one level of the play scene: the level state every character and hazard consults,
// the map and hero load, the HUD captions, the delayed loss, the win and loss panels with the
// gold count-up and the video rewards, and the level's buttons. A fresh one comes with every
// load of the play scene.
class GameController : public eng::Component {
public:
    // Stored as a signed 32-bit integer. Win and Lose are final for the loaded scene.
    enum class StateGame : std::int32_t { Begin = 0, Pause = 1, Win = 2, Lose = 3 };

    // The controller of the level in play.
    static GameController* Instance;

    eng::GameObject* objPlayer = nullptr;  // the hero, once loaded
    bool isWin = false;                    // the hero reached the goal
    eng::GameObject* loadingPanel = nullptr;
    eng::GameObject* victoryPanel = nullptr;  // child 1: the button group
    eng::GameObject* losePanel = nullptr;     // child 1: the button group; child 2 hidden with hearts left
    eng::GameObject* onSound = nullptr;
    eng::GameObject* offSound = nullptr;
    eng::GameObject* onMusic = nullptr;
    eng::GameObject* offMusic = nullptr;
    eng::Animator* animUIingame = nullptr;  // "OnUIingame" / "OffUIingame"
    bool isLose = false;                    // gold lost in lava: the delayed loss runs
private:
    float timeLose = kDelayedLossSeconds;  // seconds left of the delayed loss
public:
    eng::Text* txtCurrenLevel = nullptr;       // "Level n"
    eng::Slider* processIngame = nullptr;      // progress strip position 0..4
    eng::Slider* counthealth = nullptr;        // hearts, set on a loss
    eng::Slider* showHeart = nullptr;          // hearts, set at the start and on a loss
    std::vector<eng::GameObject*> lstProcess;  // strip steps; child 0 of each is its mark
    eng::Text* txtTotalGold = nullptr;
    eng::Text* txtGoldReward = nullptr;  // count-up caption; carries its own Animator
    eng::Text* txtLevelWin = nullptr;
    eng::Text* txtIQ = nullptr;
    std::int32_t goldReward = 0;         // count-up target
    std::int32_t currentGoldReward = 0;  // count-up value shown
    DesignReward designReward;           // in content: a table path such as "Design/DesignReward"
    eng::GameObject* ratingPanel = nullptr;
    eng::GameObject* finishPanel = nullptr;
    eng::GameObject* btnSkiplevel = nullptr;
    static inline StateGame stateGame = StateGame::Begin;
    eng::Animator* animSetting = nullptr;  // on the settings panel: "OnSetting" / "OffSetting"

    static constexpr float kDelayedLossSeconds = 2.0f;
    static constexpr float kHeroLoadDelay = 0.1f;
    static constexpr float kWinPanelDelay = 2.0f;
    static constexpr float kLosePanelDelay = 1.5f;
    static constexpr float kFinishPanelDelay = 0.2f;
    static constexpr float kRatingPanelDelay = 0.5f;

    // ---- level start and HUD
    void InitData();
    // Loads the level's map and the hero 0.1 s after the level starts.
    eng::Routine DelayInssHero();
    void LoadDataSound();

    // ---- buttons
    void BtnHome();
    void BtnNextLevel();
    void BtnReplay();
    void BtnSetting();
    void ExitSetting();
    // Deactivates the settings panel after `time` seconds.
    eng::Routine OffSetting(float time);
    void MusicSetting();
    void SoundSetting();

    // ---- end of level; callers set stateGame first
    void WinState();
    void LoseState();
    // Delayed calls scheduled by name.
    void CheckPopupWin();
    void CheckPopupLose();
    void FinishPanel();
    void RatingPanel();
    void OffFinishPanel();
    // The gold count-up, one gold per frame.
    void PlusGold();

    // ---- video offers and their effects
    void RewardTurn();  // kind 0
    void BtnX2Gold();   // kind 1
    void SkipLevel();   // kind 2
    void PlusTurn();
    void VdX2Gold();
    void VdSkipLevel();

    // Whether a replay of level `levelNumber` shows an interstitial; draws from `rng` only for
    // levels from 7 on that are not multiples of 5.
    static bool interstitialDue(int levelNumber, eng::Random& rng);
    /// The map of the level in play, and what the play scene asks for at its start besides
    /// what its file names: read ahead while the loading panel shows.
    static std::string mapPath();
    static std::vector<std::string> levelNeeds();

    void onCreate() override;
    void onStart() override;
    void onUpdate() override;
    void onDestroy() override;

private:
    // Pays the reward of a watched video of one of the level's kinds.
    void onVideoReward(int kind);
    int rewardListener_ = 0;
    // The outcome is known and its result panel is not up yet: the HUD's buttons, hidden by
    // then, take no tap, so a quick finger can neither restart a lost level without taking its
    // heart nor leave a won one before it is paid.
    bool awaitingResult() const;
    // Names the scene and shows the loading panel.
    void goToScene(const char* scene);
    // The table entry of the level in play, or nullptr outside the table.
    const DesignReward::Info* rewardForLevel() const;
};
