/*
 * Drives a level from scene load to result. onCreate resets state that outlives the scene, onStart
 * fills the HUD and starts the routine that brings in the map and hero, and onUpdate runs the
 * delayed loss and the gold count-up. WinState and LoseState expect stateGame to be set already;
 * they schedule popup methods that check it again, settle gold or hearts and show the panel.
 * Buttons that leave the level end in goToScene, and rewarded videos come back through the
 * listener to onVideoReward. DataParam carries the player's values from one level to the next.
 */
#include "level/GameController.h"

#include <algorithm>
#include <limits>
#include <string>

#include "characters/HeroController.h"
#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/MusicManager.h"
#include "level/LevelLoss.h"
#include "level/LevelRules.h"
#include "level/LoadingScene.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"
#include "services/AdsManager.h"
#include "services/TrackingManager.h"

GameController* GameController::Instance = nullptr;

namespace {

// This and the next three helpers skip null, so a scene without some caption, panel or animator
// still runs the rest of the calling method.
void play(eng::Animator* a, const char* state) {
    if (a) a->play(state);
}
void setActive(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void setText(eng::Text* t, const std::string& s) {
    if (t) t->setText(s);
}
void setValue(eng::Slider* s, float v) {
    if (s) s->setValue(v);
}
// Gold totals come from content; a table with absurd values must not wrap the total around.
std::int32_t addGold(std::int32_t a, std::int32_t b) {
    // Added in 64 bits, then clamped: 2147483000 + 1000 gives 2147484000, which is stored as
    // 2147483647.
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(
        std::clamp<long long>(sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}
constexpr const char* kHeroTemplate = "Prefab/Hero";
std::string levelCaption() { return "Level " + std::to_string(DataParam::levelNumber()); }
// Stops the music before the given effect plays. Without a MusicManager neither happens.
void stopMusicAnd(void (MusicManager::*effect)()) {
    MusicManager* mm = MusicManager::Instance;
    if (!mm) return;
    if (mm->music) mm->music->stop();
    (mm->*effect)();
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameController::onCreate() {
    Instance = this;
    // stateGame and the loss cause are static and survive a scene load. Left at Win or Lose, the
    // new level would count as decided from its first frame.
    stateGame = StateGame::Begin;
    LevelLoss::reset();
    // A fresh level: nothing won yet that a save would have to store ahead.
    DataParam::winBanked = false;
    DataParam::winGoldUnpaid = 0;
    // The callback captures this, so the returned id is kept for onDestroy to unregister it before
    // the object is gone.
    rewardListener_ = AdsManager::listenForRewards([this](int kind) { onVideoReward(kind); });
}

void GameController::onDestroy() {
    AdsManager::stopListening(rewardListener_);
    // Cleared only while it still points here, so destroying an old controller cannot wipe out one
    // that has already replaced it.
    if (Instance == this) Instance = nullptr;
}

void GameController::onVideoReward(int kind) {
    // Only the level in play pays.
    if (Instance != this) return;
    if (kind == AdsManager::kPlusTurn)
        PlusTurn();
    else if (kind == AdsManager::kX2Gold)
        VdX2Gold();
    else if (kind == AdsManager::kSkipLevel)
        VdSkipLevel();
}

void GameController::onStart() {
    LoadDataSound();
    if (MusicManager::Instance) MusicManager::Instance->SetMusicBg();
    // InitData does not wait for this routine: the HUD is filled while the map and hero are still
    // to come.
    startRoutine(DelayInssHero());
    InitData();
}

void GameController::onUpdate() {
    // isLose starts a countdown from 2 seconds. A win reached meanwhile stands, because the state
    // is checked again when time runs out; once the state is Lose, this branch cannot run a second
    // time.
    if (isLose) {
        if (timeLose > 0) {
            timeLose -= eng::deltaTime();
        } else if (stateGame != StateGame::Win && stateGame != StateGame::Lose) {
            stateGame = StateGame::Lose;
            LevelLoss::record(LossCause::GoldInLava);
            LoseState();
        }
    }
    // Runs in every state, since the count-up only gets its target after the win.
    PlusGold();
}

// ---------------------------------------------------------------- level start

std::string GameController::mapPath() { return "Map/Map1-lv" + std::to_string(DataParam::levelNumber()); }

std::vector<std::string> GameController::levelNeeds() { return {mapPath(), kHeroTemplate}; }

void GameController::InitData() {
    if (AdsManager::instance) AdsManager::instance->HideBanner();
    setText(txtCurrenLevel, levelCaption());
    setValue(processIngame, static_cast<float>(DataParam::currenProcess));
    setText(txtTotalGold, std::to_string(DataParam::totalGold));
    // The stored entry, not the record, feeds this display.
    setValue(showHeart, static_cast<float>(engine().prefs().getInt(DataParam::COUNTHEALTH)));
    // Bounded by the progress and by the list: progress 3 with five steps marks steps 0, 1 and 2,
    // and progress beyond the list marks them all.
    for (std::int32_t i = 0; i < DataParam::currenProcess && i < static_cast<std::int32_t>(lstProcess.size()); ++i)
        if (lstProcess[static_cast<size_t>(i)]) setActive(lstProcess[static_cast<size_t>(i)]->child(0), true);
    if (DataParam::tutorial <= 0) setActive(btnSkiplevel, false);
    if (TrackingManager::instance) TrackingManager::instance->PlayLevel(DataParam::levelNumber());
}

eng::Routine GameController::DelayInssHero() {
    co_await eng::waitSeconds(kHeroLoadDelay);
    const std::string mapFile = mapPath();
    // The map goes in first because the hero's scale and position are read from its spawn point.
    // Each failure below logs and ends the routine, leaving objPlayer unset and the HUD's opening
    // animation unplayed.
    if (!engine().resources().instantiate(mapFile, nullptr)) {
        eng::log::error("level " + std::to_string(DataParam::levelNumber()) + ": no map '" + mapFile + "'");
        co_return;
    }
    MapController* map = MapController::Instance;
    ObjectPooler* pool = ObjectPooler::sharedInstance;
    if (!map || !map->spawnHero || !pool) {
        eng::log::error("level " + std::to_string(DataParam::levelNumber()) +
                        ": map without a hero spawn point, or no object pool; hero not placed");
        co_return;
    }
    eng::GameObject* hero = engine().resources().instantiate(kHeroTemplate, &pool->gameObject());
    if (!hero) {
        eng::log::error("no hero template 'Prefab/Hero'");
        co_return;
    }
    objPlayer = hero;
    hero->transform().setLocalScale(map->spawnHero->transform().localScale());
    hero->transform().setLocalPosition(map->spawnHero->transform().position());
    // The hero's own setup comes after its scale and position are set, so it starts from the final
    // placement.
    if (auto* hc = hero->getComponent<HeroController>()) hc->InitData();
    play(animUIingame, "OnUIingame");
}

void GameController::LoadDataSound() {
    // For both settings 0 shows the "on" object and any other value the "off" one.
    setActive(onMusic, DataParam::music == 0);
    setActive(offMusic, DataParam::music != 0);
    setActive(onSound, DataParam::sound == 0);
    setActive(offSound, DataParam::sound != 0);
}

// ---------------------------------------------------------------- buttons

bool GameController::interstitialDue(int levelNumber, eng::Random& rng) {
    // The order of the tests matters: level 5 is a multiple of 5 but stops here. Level 10 is due
    // without a draw, and level 8 needs a draw above 50.
    if (levelNumber < 7) return false;
    if (levelNumber % 5 == 0) return true;
    return rng.range(0, 100) > 50;
}

bool GameController::awaitingResult() const {
    // A visible panel means the gold or heart has been settled, so buttons work again.
    const bool panelUp = (victoryPanel && victoryPanel->activeSelf()) || (losePanel && losePanel->activeSelf());
    return rules::outcomeKnown() && !panelUp;
}

void GameController::goToScene(const char* scene) {
    // Named before the panel is activated, so the target is in place once the panel shows.
    LoadingScene::scenes = scene;
    setActive(loadingPanel, true);
}

void GameController::BtnHome() {
    if (awaitingResult()) return;
    play(animUIingame, "OffUIingame");
    // Only a level actually won moves the player on; a goal touched after a loss does not.
    if (stateGame == StateGame::Win) DataParam::advanceLevel();
    PlayerRecord::save();
    if (!AdsManager::instance) return;
    AdsManager::instance->HideBanner();
    goToScene("MainMenu");
}

void GameController::BtnNextLevel() {
    // Advanced before the save and the load, so both use the new level.
    DataParam::advanceLevel();
    PlayerRecord::save();
    goToScene("PlayGame");
}

void GameController::BtnReplay() {
    if (awaitingResult()) return;
    // A level lost with the last heart is played again only through another turn.
    if (stateGame == StateGame::Lose && DataParam::healthcount < 1) return;
    if (!MusicManager::Instance) return;
    MusicManager::Instance->ClickPlayGame();
    play(animUIingame, "OffUIingame");
    if (interstitialDue(DataParam::levelNumber(), engine().random())) {
        if (!AdsManager::instance) return;
        AdsManager::instance->ShowInterstitial();
    }
    goToScene("PlayGame");
}

void GameController::BtnSetting() {
    if (awaitingResult()) return;
    if (!MusicManager::Instance) return;
    MusicManager::Instance->ClickBtn();
    play(animUIingame, "OffUIingame");
    if (!animSetting) return;
    animSetting->gameObject().setActive(true);
    animSetting->play("OnSetting");
}

void GameController::ExitSetting() {
    if (!MusicManager::Instance) return;
    MusicManager::Instance->ClickBtn();
    play(animUIingame, "OnUIingame");
    if (!animSetting) return;
    animSetting->play("OffSetting");
    // The panel stays active for the reported state length, leaving the closing animation time to
    // play.
    startRoutine(OffSetting(animSetting->currentStateLength()));
}

eng::Routine GameController::OffSetting(float time) {
    co_await eng::waitSeconds(time);
    if (animSetting) animSetting->gameObject().setActive(false);
}

void GameController::MusicSetting() {
    MusicManager::SwitchMusic();
    LoadDataSound();
}

void GameController::SoundSetting() {
    MusicManager::SwitchSound();
    LoadDataSound();
}

// ---------------------------------------------------------------- end of level

const DesignReward::Info* GameController::rewardForLevel() const { return designReward.entry(DataParam::currentlevel); }

void GameController::WinState() {
    if (TrackingManager::instance) TrackingManager::instance->Win_Level(DataParam::levelNumber());
    play(animUIingame, "OffUIingame");
    // Without a table entry the win is still banked, with 0 gold, but the method returns before
    // scheduling the victory panel.
    const DesignReward::Info* reward = rewardForLevel();
    // Stored at once, so a game killed before the player moves on keeps the win and its gold.
    PlayerRecord::bankWin(reward ? reward->goldreward : 0);
    if (!reward) {
        eng::log::error("reward table has no entry for level " + std::to_string(DataParam::levelNumber()));
        return;
    }
    setText(txtIQ, "IQ: " + formatGeneral(reward->iqreward));
    if (victoryPanel) {
        if (eng::GameObject* group = victoryPanel->child(1)) {
            setActive(group->child(2), true);
            setActive(group->child(1), false);
        }
    }
    invoke("CheckPopupWin", kWinPanelDelay);
}

void GameController::CheckPopupWin() {
    // This runs 2 seconds after WinState, so the state is checked again before anything is paid.
    if (stateGame != StateGame::Win) return;
    const DesignReward::Info* reward = rewardForLevel();
    if (!reward) return;
    stopMusicAnd(&MusicManager::WinSound);
    // The banked gold joins the running total only here, and winGoldPaid is called once the total
    // includes it.
    DataParam::totalGold = addGold(DataParam::totalGold, reward->goldreward);
    PlayerRecord::winGoldPaid();
    setText(txtTotalGold, std::to_string(DataParam::totalGold));
    // Setting the target starts PlusGold: a reward of 50 is counted up over 50 frames.
    goldReward = reward->goldreward;
    setText(txtLevelWin, levelCaption());
    // Delays count from now, so FinishPanel at 0.2 s runs before RatingPanel at 0.5 s despite
    // being scheduled second.
    invoke("RatingPanel", kRatingPanelDelay);
    invoke("FinishPanel", kFinishPanelDelay);
    setActive(victoryPanel, true);
}

void GameController::FinishPanel() {
    if (DataParam::currentlevel == DataParam::kLastLevelIndex) setActive(finishPanel, true);
}

void GameController::OffFinishPanel() { setActive(finishPanel, false); }

void GameController::RatingPanel() {
    // Level 5 with rate 0 opens the panel and stores 1, so level 10 does not ask again.
    if (DataParam::rate != 0 || DataParam::levelNumber() % 5 != 0) return;
    DataParam::rate = 1;
    PlayerRecord::save();
    setActive(ratingPanel, true);
}

void GameController::PlusGold() {
    eng::Animator* anim = txtGoldReward ? txtGoldReward->getComponent<eng::Animator>() : nullptr;
    if (currentGoldReward < goldReward) {
        currentGoldReward += 1;  // below the target, so it cannot pass it or overflow
        // The state check keeps the animation from restarting on each frame of the count; the
        // branch below returns it to idle once the target is reached.
        if (anim && !anim->isInState("AnimPlusCoin")) anim->play("AnimPlusCoin");
        setText(txtGoldReward, std::to_string(currentGoldReward));
    } else if (anim && anim->isInState("AnimPlusCoin")) {
        anim->play("AnimPlusCoinIdle");
    }
}

void GameController::LoseState() {
    if (TrackingManager::instance) TrackingManager::instance->Lose_Level(DataParam::levelNumber());
    play(animUIingame, "OffUIingame");
    // No heart is taken yet. That happens with the panel 1.5 seconds later, and until then
    // awaitingResult holds back the replay button.
    invoke("CheckPopupLose", kLosePanelDelay);
}

void GameController::CheckPopupLose() {
    if (stateGame != StateGame::Lose) return;
    // Taken before the panel is arranged, so the choice below uses the remaining hearts: 1 becomes
    // 0 and gives the no-hearts layout, while 0 stays 0.
    if (DataParam::healthcount >= 1) DataParam::healthcount -= 1;
    setValue(showHeart, static_cast<float>(DataParam::healthcount));
    setValue(counthealth, static_cast<float>(DataParam::healthcount));
    PlayerRecord::save();
    stopMusicAnd(&MusicManager::LoseSound);
    if (losePanel) {
        eng::GameObject* group = losePanel->child(1);
        const bool heartsLeft = DataParam::healthcount >= 1;
        if (group) {
            setActive(group->child(0), heartsLeft);
            setActive(group->child(1), heartsLeft);
        }
        if (heartsLeft) {
            setActive(losePanel->child(2), false);
        } else if (group) {
            setActive(group->child(2), true);
        }
    }
    // Activated last, with sliders and buttons already set. A LossCauseText on the panel reads the
    // cause when enabled, so it must be recorded by now.
    setActive(losePanel, true);
}

// ---------------------------------------------------------------- video offers

void GameController::RewardTurn() {
    // Only asks for the video; the heart is added in PlusTurn when the reward reaches
    // onVideoReward.
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo(0);
}

void GameController::BtnX2Gold() {
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo(1);
}

void GameController::SkipLevel() {
    if (awaitingResult()) return;
    if (AdsManager::instance) AdsManager::instance->ShowRewardedVideo(2);
}

void GameController::PlusTurn() {
    if (MusicManager::Instance) MusicManager::Instance->ClickPlayGame();
    // Negative counts are lifted to 0 before the new heart, and 3 is the cap for adding: -1
    // becomes 1, 2 becomes 3, and 3 stays 3.
    if (DataParam::healthcount < 0) DataParam::healthcount = 0;
    if (DataParam::healthcount <= 2) DataParam::healthcount += 1;
    PlayerRecord::save();
    play(animUIingame, "OffUIingame");
    goToScene("PlayGame");
}

void GameController::VdX2Gold() {
    const DesignReward::Info* reward = rewardForLevel();
    if (!reward) return;
    DataParam::totalGold = addGold(DataParam::totalGold, reward->goldreward);
    setText(txtTotalGold, std::to_string(DataParam::totalGold));
    // Raised by the level's gold, not doubled, so the caption ends at the gold actually paid.
    goldReward = addGold(goldReward, reward->goldreward);
    PlayerRecord::save();
    eng::log::info("double gold: count-up target " + std::to_string(goldReward));
}

void GameController::VdSkipLevel() {
    // Moves on without a win, so no level gold is paid.
    DataParam::advanceLevel();
    PlayerRecord::save();
    goToScene("PlayGame");
}
