#include "characters/HeroController.h"

HeroController* HeroController::Instance = nullptr;

void HeroController::onCreate() { Instance = this; }

void HeroController::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void HeroController::InitData() {}
void HeroController::HeroMove() {}
void HeroController::HeroWin() {}
void HeroController::Update() { HeroMove(); }
void HeroController::onContactStay(const eng::Contact&) {}
void HeroController::onOverlapBegin(eng::Collider&) {}
