#pragma once
#include "engine/core/object.h"

namespace eng {
class Slider;
class Text;
}  // namespace eng

// The menu's status row: the hearts, the gold and, while a heart is on its way, the time until
// it comes. It only shows the record; the hearts are counted and granted elsewhere.
class MenuStatus : public eng::Component {
public:
    eng::Slider* hearts = nullptr;
    eng::Text* txtGold = nullptr;
    eng::Text* txtCountdown = nullptr;      // hidden while no heart is coming
    eng::GameObject* heartPanel = nullptr;  // shows its own countdown while open

    // Seconds until the next heart as the menu shows it: the countdown left when it was last
    // left, less the time since; 0 while none is due.
    static int secondsToNextHeart(int hearts, int timeheart, double lastLeft, double now);

    void onUpdate() override;
};
