#pragma once
#include "engine/core/math.h"
#include "engine/core/object.h"

// A short shake of the world's view when something heavy lands. It moves only the drawing (the
// main camera's draw offset), so presses are still read through the still view, and the HUD
// stays put. A landing softer than minImpact is a touch, not a landing, and shakes nothing; the
// reduce-motion setting turns it off.
class ScreenShake : public eng::Component {
public:
    static inline ScreenShake* Instance = nullptr;

    float minImpact = 2.5f;   ///< closing speed (units/s) from which a touch counts as a landing
    float fullImpact = 8.0f;  ///< closing speed that shakes with the full amplitude
    float amplitude = 0.07f;  ///< world units at full strength (about 6 px at the reference size)
    float duration = 0.22f;   ///< seconds

    /// Something landed this hard: shakes the scene's view, if there is one and motion is wanted.
    static void landed(float impactSpeed);
    /// Flips the reduce-motion setting, stops a shake under way and saves the record at once.
    static void switchReduceMotion();

    void shake(float impactSpeed);
    bool shaking() const { return left_ > 0; }
    /// Where the view is drawn from, relative to the camera, at this moment of the shake.
    eng::Vec2 offset() const;

    void onCreate() override;
    void onDestroy() override;
    void onDisable() override;
    void onUpdate() override;

private:
    void apply(eng::Vec2 offset);
    float left_ = 0;      // seconds of shaking left
    float strength_ = 0;  // 0..1 of the amplitude
    float phase_ = 0;     // seconds since the shake began
};
