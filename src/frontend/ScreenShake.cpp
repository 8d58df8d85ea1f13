/*
 * Turns a landing's speed into a short, fading offset of the main camera's drawing. A landing sets
 * strength and time left, each update advances the clock and applies the new offset, and the end,
 * a disable or the reduce-motion switch puts the offset back to zero.
 */
#include "frontend/ScreenShake.h"

#include <algorithm>
#include <cmath>

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/render/camera.h"
#include "frontend/MusicManager.h"

void ScreenShake::landed(float impactSpeed) {
    if (Instance) Instance->shake(impactSpeed);
}

void ScreenShake::switchReduceMotion() {
    if (MusicManager::Instance) MusicManager::Instance->ClickBtn();
    DataParam::reduceMotion = DataParam::reduceMotion != 0 ? 0 : 1;
    if (Instance && DataParam::reduceMotion != 0) {
        Instance->left_ = 0;
        Instance->apply({});
    }
    PlayerRecord::save();
}

void ScreenShake::shake(float impactSpeed) {
    // Written as a negated >= so that a NaN speed is rejected too.
    if (DataParam::reduceMotion != 0 || !(impactSpeed >= minImpact)) return;
    // Softer landings shake less; a second landing while shaking never weakens the first.
    const float span = std::max(fullImpact - minImpact, 1e-3f);
    // Strength runs from 0.5 to 1: with the default limits a speed of 5.25 is halfway, (5.25 -
    // 2.5) / 5.5 = 0.5, and gives 0.75.
    const float s = 0.5f + 0.5f * std::clamp((impactSpeed - minImpact) / span, 0.0f, 1.0f);
    if (!shaking() || s >= strength_ * (left_ / duration)) {
        strength_ = s;
        left_ = duration;
        phase_ = 0;
    }
}

eng::Vec2 ScreenShake::offset() const {
    if (!shaking()) return {};
    // Two unrelated frequencies so the view trembles rather than swings; it dies away to rest.
    const float fade = left_ / duration;
    const float a = amplitude * strength_ * fade * fade;
    constexpr float kTwoPi = 2 * eng::kPi;
    return {a * std::sin(kTwoPi * 19.0f * phase_), a * 0.8f * std::sin(kTwoPi * 23.0f * phase_ + 1.3f)};
}

void ScreenShake::onCreate() { Instance = this; }

void ScreenShake::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

void ScreenShake::onDisable() {
    left_ = 0;
    apply({});
}

void ScreenShake::onUpdate() {
    if (!shaking()) return;
    const float dt = engine().time().deltaTime;
    phase_ += dt;
    // Clamped to exactly 0, so the last step applies a zero offset and the view comes to rest.
    left_ = std::max(0.0f, left_ - dt);
    apply(offset());
}

void ScreenShake::apply(eng::Vec2 offset) {
    if (eng::Camera* cam = eng::Camera::main(engine())) cam->drawOffset = offset;
}
