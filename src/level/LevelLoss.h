#pragma once
#include "engine/core/object.h"

// Why the level was lost, recorded where the loss is decided, so the lose panel can say it.
enum class LossCause { None, HeroInLava, HeroCrushed, HeroGassed, HeroCaught, GoldInLava, ChestInLava, PrincessDied };

// The lose panel's line for a cause ("" for None).
const char* lossLine(LossCause cause);

class LevelLoss {
public:
    LevelLoss() = delete;
    // The first cause recorded since the level started stands.
    static void record(LossCause cause) {
        if (cause_ == LossCause::None) cause_ = cause;
    }
    static LossCause cause() { return cause_; }
    // A new level: no cause yet.
    static void reset() { cause_ = LossCause::None; }

private:
    static inline LossCause cause_ = LossCause::None;
};

// On the lose panel's cause caption: shows the recorded cause's line whenever it is shown.
class LossCauseText : public eng::Component {
public:
    void onEnable() override;
};
