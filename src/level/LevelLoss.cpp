/*
 * Turns the recorded loss cause into the caption's text, looked up anew each time the caption is
 * enabled.
 */
#include "level/LevelLoss.h"

#include "engine/ui/text.h"

const char* lossLine(LossCause cause) {
    switch (cause) {
        case LossCause::None:
            return "";
        case LossCause::HeroInLava:
            return "The hero fell into the lava";
        case LossCause::HeroCrushed:
            return "The hero was crushed";
        case LossCause::HeroGassed:
            return "The hero breathed poison gas";
        case LossCause::HeroCaught:
            return "An enemy caught the hero";
        case LossCause::GoldInLava:
            return "The gold fell into the lava";
        case LossCause::ChestInLava:
            return "The chest fell into the lava";
        case LossCause::PrincessDied:
            return "The princess died";
    }
    // Reached only by a value outside the enum; the switch has no default, which lets compilers
    // warn about an unhandled cause.
    return "";
}

void LossCauseText::onEnable() {
    if (auto* t = getComponent<eng::Text>()) t->text = lossLine(LevelLoss::cause());
}
