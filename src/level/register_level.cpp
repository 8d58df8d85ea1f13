/*
 * Binds the names used for the level components to their C++ types, members and methods, in one
 * call that fills the shared registry. Plain structs go in as records and components as
 * components, each followed by a chain of fields and operations. A field pairs a string with a
 * pointer to a data member, an operation pairs one with a method. The strings are separate from
 * the C++ identifiers, so renaming a member here leaves its registered name as it was.
 */
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "game_registry.h"
#include "level/DesignReward.h"
#include "level/GameController.h"
#include "level/HintCard.h"
#include "level/LevelLoss.h"
#include "level/LevelSolution.h"
#include "level/LoadCSVGameplay.h"
#include "level/LoadingScene.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"
#include "level/RatingManager.h"

// Registers this subsystem's component types with the reflection registry.
void registerLevelComponents() {
    // Held by reference, so the chains below add to the shared registry and not to a copy.
    auto& r = eng::registry();

    // A nested struct is registered under its own dotted name, since it is a value inside a
    // component and not a component itself.
    r.record<DesignReward::Info>("DesignReward.Info")
        .field("goldreward", &DesignReward::Info::goldreward)
        .field("iqreward", &DesignReward::Info::iqreward);

    // Registered by name alone, with no fields or operations exposed.
    r.component<LossCauseText>("LossCauseText");
    r.component<HintCard>("HintCard")
        .field("card", &HintCard::card)
        .field("text", &HintCard::text)
        .field("showSeconds", &HintCard::showSeconds);

    using GC = GameController;
    // The strings repeat the members' spelling exactly, odd ones such as "txtCurrenLevel"
    // included. Changing a string changes the name that content has to use, whereas a mistyped
    // member pointer already fails to compile.
    r.component<GC>("GameController")
        .field("isWin", &GC::isWin)
        .field("loadingPanel", &GC::loadingPanel)
        .field("victoryPanel", &GC::victoryPanel)
        .field("losePanel", &GC::losePanel)
        .field("onSound", &GC::onSound)
        .field("offSound", &GC::offSound)
        .field("onMusic", &GC::onMusic)
        .field("offMusic", &GC::offMusic)
        .field("animUIingame", &GC::animUIingame)
        .field("isLose", &GC::isLose)
        .field("txtCurrenLevel", &GC::txtCurrenLevel)
        .field("processIngame", &GC::processIngame)
        .field("counthealth", &GC::counthealth)
        .field("showHeart", &GC::showHeart)
        .field("lstProcess", &GC::lstProcess)
        .field("txtTotalGold", &GC::txtTotalGold)
        .field("txtGoldReward", &GC::txtGoldReward)
        .field("txtLevelWin", &GC::txtLevelWin)
        .field("txtIQ", &GC::txtIQ)
        .field("designReward", &GC::designReward)
        .field("ratingPanel", &GC::ratingPanel)
        .field("finishPanel", &GC::finishPanel)
        .field("btnSkiplevel", &GC::btnSkiplevel)
        .field("animSetting", &GC::animSetting)
        .op("InitData", &GC::InitData)
        .op("LoadDataSound", &GC::LoadDataSound)
        .op("BtnHome", &GC::BtnHome)
        .op("BtnNextLevel", &GC::BtnNextLevel)
        .op("BtnReplay", &GC::BtnReplay)
        .op("BtnSetting", &GC::BtnSetting)
        .op("ExitSetting", &GC::ExitSetting)
        .op("MusicSetting", &GC::MusicSetting)
        .op("SoundSetting", &GC::SoundSetting)
        .op("WinState", &GC::WinState)
        .op("LoseState", &GC::LoseState)
        .op("CheckPopupWin", &GC::CheckPopupWin)
        .op("CheckPopupLose", &GC::CheckPopupLose)
        .op("FinishPanel", &GC::FinishPanel)
        .op("RatingPanel", &GC::RatingPanel)
        .op("OffFinishPanel", &GC::OffFinishPanel)
        .op("PlusGold", &GC::PlusGold)
        .op("RewardTurn", &GC::RewardTurn)
        .op("BtnX2Gold", &GC::BtnX2Gold)
        .op("SkipLevel", &GC::SkipLevel)
        .op("PlusTurn", &GC::PlusTurn)
        .op("VdX2Gold", &GC::VdX2Gold)
        .op("VdSkipLevel", &GC::VdSkipLevel);

    // caseVictory, water and lava are registered although nothing reads them, so content that sets
    // them still finds a field of that name. allEnemy starts with the content's enemies and grows
    // as spawn points add theirs. Instance is left out because it is static and set by onCreate.
    r.component<MapController>("MapController")
        .field("spawnHero", &MapController::spawnHero)
        .field("caseVictory", &MapController::caseVictory)
        .field("lstKeyWin", &MapController::lstKeyWin)
        .field("lstKeyWin2", &MapController::lstKeyWin2)
        .field("water", &MapController::water)
        .field("lava", &MapController::lava)
        .field("gold", &MapController::gold)
        .field("spawnPrince", &MapController::spawnPrince)
        .field("chest", &MapController::chest)
        .field("allEnemy", &MapController::allEnemy)
        .field("isHeroMove", &MapController::isHeroMove)
        .op("InitData", &MapController::InitData)
        .op("InssPrince", &MapController::InssPrince);

    // The element type of itemsToPool, described here so that each entry's template path and
    // expand flag have names of their own.
    r.record<ObjectPooler::ObjectPoolItem>("ObjectPooler.ObjectPoolItem")
        .field("amountToPool", &ObjectPooler::ObjectPoolItem::amountToPool)
        .field("objectToPool", &ObjectPooler::ObjectPoolItem::objectToPool)
        .field("shouldExpand", &ObjectPooler::ObjectPoolItem::shouldExpand);
    // Only the item list is exposed; pooledObjects is running state that onStart empties.
    r.component<ObjectPooler>("ObjectPooler").field("itemsToPool", &ObjectPooler::itemsToPool);

    // The static scenes is not a field of the panel: it belongs to the class as a whole and
    // outlives each panel.
    r.component<LoadingScene>("LoadingScene").field("anim", &LoadingScene::anim);

    r.component<LoadCSVGameplay>("LoadCSVGameplay");

    // The level solution's types are registered by a function of their own, called from here so
    // that registerLevelComponents covers them too.
    registerLevelSolution();

    // BtnSlectStar takes the star index as an argument, unlike the two operations after it. The
    // chosen rating is private and stays unregistered.
    r.component<RatingManager>("RatingManager")
        .field("lstStar", &RatingManager::lstStar)
        .op("BtnSlectStar", &RatingManager::BtnSlectStar)
        .op("BtnConfirmRate", &RatingManager::BtnConfirmRate)
        .op("BtnNotNow", &RatingManager::BtnNotNow);
}
