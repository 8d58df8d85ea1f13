/*
 * Pairs string names with member pointers, so that the menu's components can be reached through
 * the reflection registry by name. Data members go in through field and callable methods through
 * op, type by type, in one function. Each name is a literal separate from the C++ identifier:
 * renaming a member does not rename its entry, and whatever looks an entry up must use the exact
 * spelling given here.
 */
#include "data/TimeHeart.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/reflect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/CoinFlight.h"
#include "frontend/MenuController.h"
#include "frontend/MenuStatus.h"
#include "frontend/MusicManager.h"
#include "frontend/ReduceMotionSwitch.h"
#include "frontend/ScreenShake.h"
#include "frontend/screenshot.h"
#include "game_registry.h"

// Registers this subsystem's component types with the reflection registry.
// TimeHeart lives with the player data but belongs to the menu's hearts, so it is registered here.
void registerFrontendComponents() {
    // Held by reference because the entries must land in the shared registry, not in a local copy.
    auto& r = eng::registry();
    // All four are pointers that start null, and onUpdate checks each before use. Without
    // heartPanel the countdown is treated as if the panel were closed.
    r.component<MenuStatus>("MenuStatus")
        .field("hearts", &MenuStatus::hearts)
        .field("txtGold", &MenuStatus::txtGold)
        .field("txtCountdown", &MenuStatus::txtCountdown)
        .field("heartPanel", &MenuStatus::heartPanel);
    // SaveData is called without an object, so its own pointer would not have the shape of a
    // member operation. The lambda takes the controller the operation is invoked on, ignores it
    // and forwards the call.
    r.component<MenuController>("MenuController")
        .field("loadingPanel", &MenuController::loadingPanel)
        .field("onSound", &MenuController::onSound)
        .field("offSound", &MenuController::offSound)
        .field("onMusic", &MenuController::onMusic)
        .field("offMusic", &MenuController::offMusic)
        .field("animUI", &MenuController::animUI)
        .field("txtLevel", &MenuController::txtLevel)
        .field("heartPanel", &MenuController::heartPanel)
        .field("heartSlider", &MenuController::heartSlider)
        .field("animSetting", &MenuController::animSetting)
        .op("BtnPlayGame", &MenuController::BtnPlayGame)
        .op("BtnSetting", &MenuController::BtnSetting)
        .op("ExitSetting", &MenuController::ExitSetting)
        .op("MusicSetting", &MenuController::MusicSetting)
        .op("SoundSetting", &MenuController::SoundSetting)
        .op("RewardHeart", &MenuController::RewardHeart)
        .op("BtnExitHeartPanel", &MenuController::BtnExitHeartPanel)
        .op("VdPlusHeart", &MenuController::VdPlusHeart)
        .op("InitData", &MenuController::InitData)
        .op("LoadDataSound", &MenuController::LoadDataSound)
        .op("LoadData", &MenuController::LoadData)
        .op("SaveData", std::function<void(MenuController&)>([](MenuController&) { MenuController::SaveData(); }));

    // Kept in a variable, unlike the other types, because the loop below adds fields to the same
    // registration one at a time.
    auto mm = r.component<MusicManager>("MusicManager");
    // These two point to audio sources, so they cannot join the loop below, whose members must all
    // be strings.
    mm.field("music", &MusicManager::music).field("sound", &MusicManager::sound);
    // The first entry spells out std::pair to fix the element type, a name with a pointer to a
    // string member; the bare braces after it convert to that type. A new clip needs a line here
    // as well as its member in the class, while a member of another type would not compile in this
    // list.
    for (auto [name, member] : {std::pair{"bgMain1", &MusicManager::bgMain1},
                                {"bgMain2", &MusicManager::bgMain2},
                                {"bgMain3", &MusicManager::bgMain3},
                                {"bgIngame1", &MusicManager::bgIngame1},
                                {"bgIngame2", &MusicManager::bgIngame2},
                                {"clickbutton", &MusicManager::clickbutton},
                                {"clickPlaygame", &MusicManager::clickPlaygame},
                                {"winSound", &MusicManager::winSound},
                                {"loseSound", &MusicManager::loseSound},
                                {"herowin", &MusicManager::herowin},
                                {"rescueprincess", &MusicManager::rescueprincess},
                                {"princessDie", &MusicManager::princessDie},
                                {"heroDie", &MusicManager::heroDie},
                                {"lavaxwater", &MusicManager::lavaxwater},
                                {"enemydie", &MusicManager::enemydie},
                                {"dragKey", &MusicManager::dragKey},
                                {"refuseKey", &MusicManager::refuseKey},
                                {"chestDrop", &MusicManager::chestDrop}})
        mm.field(name, member);
    // Each operation here is an instance method without arguments. The static SwitchMusic and
    // SwitchSound are not among them; they act on Instance themselves and work without one.
    mm.op("SetMusicBg", &MusicManager::SetMusicBg)
        .op("ControlMusic", &MusicManager::ControlMusic)
        .op("ControlSound", &MusicManager::ControlSound)
        .op("ClickBtn", &MusicManager::ClickBtn)
        .op("ClickPlayGame", &MusicManager::ClickPlayGame)
        .op("WinSound", &MusicManager::WinSound)
        .op("LoseSound", &MusicManager::LoseSound)
        .op("HeroWinSound", &MusicManager::HeroWinSound)
        .op("RescuePrincess", &MusicManager::RescuePrincess)
        .op("PrincessDie", &MusicManager::PrincessDie)
        .op("HeroDie", &MusicManager::HeroDie)
        .op("LavaXwater", &MusicManager::LavaXwater)
        .op("SoundEneDie", &MusicManager::SoundEneDie)
        .op("DragKey_sound", &MusicManager::DragKey_sound)
        .op("Chest_Drop", &MusicManager::Chest_Drop);

    // AddHeart is the one operation offered by name; the rest are data members.
    r.component<TimeHeart>("TimeHeart")
        .field("txtTimeCD", &TimeHeart::txtTimeCD)
        .field("timeCD", &TimeHeart::timeCD)
        .field("slCountTurn", &TimeHeart::slCountTurn)
        .field("myObject", &TimeHeart::myObject)
        .op("AddHeart", &TimeHeart::AddHeart);

    // Only data is registered for this type, with no operation to call by name.
    r.component<CoinFlight>("CoinFlight")
        .field("from", &CoinFlight::from)
        .field("to", &CoinFlight::to)
        .field("txtCounter", &CoinFlight::txtCounter)
        .field("flightTime", &CoinFlight::flightTime)
        .field("interval", &CoinFlight::interval)
        .field("coinSize", &CoinFlight::coinSize);
    // These are the tuning values, whose defaults stand in the class. The running state (time
    // left, strength and phase) stays private, as shake and onUpdate keep it consistent. Keep
    // duration above zero, because the fade divides by it.
    r.component<ScreenShake>("ScreenShake")
        .field("minImpact", &ScreenShake::minImpact)
        .field("fullImpact", &ScreenShake::fullImpact)
        .field("amplitude", &ScreenShake::amplitude)
        .field("duration", &ScreenShake::duration);
    // Toggle flips the setting and saves it, while Refresh only redraws the pictures from the
    // record, so Refresh can be called repeatedly without changing anything.
    r.component<ReduceMotionSwitch>("ReduceMotionSwitch")
        .field("onMotion", &ReduceMotionSwitch::onMotion)
        .field("offMotion", &ReduceMotionSwitch::offMotion)
        .op("Toggle", &ReduceMotionSwitch::Toggle)
        .op("Refresh", &ReduceMotionSwitch::Refresh);

    // TakeAShot is registered as a field, so it is reached as data and not called as an operation,
    // although it reads like a verb.
    r.component<screenshot>("screenshot").field("TakeAShot", &screenshot::TakeAShot);
}
