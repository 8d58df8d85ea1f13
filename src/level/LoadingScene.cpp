#include "level/LoadingScene.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

void LoadingScene::onEnable() {
    if (anim) anim->play("LoadingAnim");
    // Hidden and shown again while held back: the wait was cut short with the panel, so it
    // resumes for what was left of it; the load itself is never started twice.
    if (load_ && !load_->allowActivation) {
        const double waited = engine().time().time - loadStartedAt_;
        startRoutine(releaseAfter(static_cast<float>(std::max(0.0, kMinimumSeconds - waited))));
    }
}

void LoadingScene::onStart() { startRoutine(DelayLoadingGame()); }

eng::Routine LoadingScene::DelayLoadingGame() {
    load_ = engine().loadSceneAsync(scenes);
    loadStartedAt_ = engine().time().time;
    if (load_) load_->allowActivation = false;
    co_await eng::waitSeconds(kMinimumSeconds);
    if (load_) load_->allowActivation = true;
}

eng::Routine LoadingScene::releaseAfter(float seconds) {
    co_await eng::waitSeconds(seconds);
    if (load_) load_->allowActivation = true;
}
