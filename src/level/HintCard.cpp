/*
 * Hides the card at start, then waits on each update for the map, shows its hint and counts down
 * until time or the level ends.
 */
#include "level/HintCard.h"

#include "engine/core/engine.h"
#include "engine/ui/text.h"
#include "level/LevelRules.h"
#include "level/LevelSolution.h"
#include "level/MapController.h"

void HintCard::onStart() {
    if (card) card->setActive(false);
}

void HintCard::onUpdate() {
    if (!card) return;
    if (!shown_) {
        // The map comes a moment after the level starts.
        if (!MapController::Instance) return;
        // Set before the hint is checked, so a map without one is examined only once.
        shown_ = true;
        const auto* solution = MapController::Instance->getComponent<LevelSolution>();
        if (!solution || solution->hint.empty()) return;
        if (text) text->text = solution->hint;
        card->setActive(true);
        left_ = showSeconds;
        return;
    }
    if (!card->activeSelf()) return;
    left_ -= eng::deltaTime();
    if (left_ <= 0 || rules::decided()) card->setActive(false);
}
