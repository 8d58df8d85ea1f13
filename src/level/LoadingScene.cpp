#include "level/LoadingScene.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

void LoadingScene::onEnable() {
    if (anim) anim->play("LoadingAnim");
}

void LoadingScene::onStart() { startRoutine(DelayLoadingGame()); }

eng::Routine LoadingScene::DelayLoadingGame() {
    load_ = engine().loadSceneAsync(scenes);
    if (load_) load_->allowActivation = false;
    co_await eng::waitSeconds(kMinimumSeconds);
    if (load_) load_->allowActivation = true;
}
