#pragma once
#include "engine/core/object.h"

namespace eng {
class BoxCollider;
class Collider;
struct OverlayContext;
}  // namespace eng

// The first level's two-step lesson: a hand points at the first pin while the second one is
// covered; once a pulled pin has left the screen the hand moves to the second pin and the
// cover goes; after the next one the hands go away.
class TutorialManager : public eng::Component {
public:
    static TutorialManager* Instance;

    eng::GameObject* key2 = nullptr;       // the second pin; its touch collider is switched
    eng::BoxCollider* maskKey2 = nullptr;  // cover over the second pin while it is locked
    eng::GameObject* handTuto1 = nullptr;  // hand hint at the first pin
    eng::GameObject* handTuto2 = nullptr;  // hand hint at the second pin

    // First pulled pin gone: unlock the second pin and move the hint to it.
    void Step1();
    // Second pulled pin gone: the lesson is over.
    void Step2();

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    eng::Collider* key2Collider() const;
    // The moving hand, the arrow, the dimming mask with holes for the pin and the gold, and the
    // gold's goal mark, drawn over the scene while a hand hint is shown.
    void showHint(bool on);
    void drawHint(eng::OverlayContext& ctx);
    int overlay_ = 0;
};
