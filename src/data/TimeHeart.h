#pragma once
#include "data/DataParam.h"
#include "engine/core/object.h"

namespace eng {
class Text;
class Slider;
}  // namespace eng

// The countdown to the next heart, on the panels shown while the player waits for one. It runs
// while its object is active, keeps counting while the game is closed (through the store's
// "timeheart" and "lasttimeheart"), and adds a heart when it reaches zero.
class TimeHeart : public eng::Component {
public:
    static constexpr int kCountdownSeconds = DataParam::kCountdownSeconds;
    static constexpr int kMaxHearts = DataParam::kMaxHearts;

    eng::Text* txtTimeCD = nullptr;       // "+1 Live in mm:ss"
    int timeCD = 0;                       // seconds left on this countdown
    eng::Slider* slCountTurn = nullptr;   // hearts, after one is added
    eng::GameObject* myObject = nullptr;  // hidden once the hearts are full

    // Adds one heart at the end of a countdown and starts the next one while hearts are missing.
    void AddHeart();
    // The countdown text for a number of seconds: "+1 Live in 19:59".
    static std::string countdownText(int seconds);

    void onEnable() override;
    void onDisable() override;

private:
    // One second of the countdown per run. A newer run supersedes an older one, so the
    // countdown never runs twice as fast.
    eng::Routine _CD();
    int run_ = 0;
};
