/*
 * Forwards each frame to HeroController::Update and adds nothing at the start.
 */
#include "characters/Hero1.h"

void Hero1::Start() {}

void Hero1::Update() { HeroController::Update(); }
