/*
 * Copies the player's heart and gold totals into the menu's widgets on each update, then derives
 * the countdown from the saved time. A widget pointer left null simply drops its part of the
 * display.
 */
#include "frontend/MenuStatus.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/DataParam.h"
#include "data/TimeHeart.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

int MenuStatus::secondsToNextHeart(int hearts, int timeheart, double lastLeft, double now) {
    if (hearts >= DataParam::kMaxHearts || timeheart <= 0) return 0;
    // Only whole seconds count, and a clock set back counts as no time passed: timeheart 300,
    // lastLeft 100.0 and now 160.9 give 300 - 60 = 240.
    const double left = static_cast<double>(timeheart) - std::max(0.0, std::trunc(now - lastLeft));
    return left > 0 ? static_cast<int>(std::min(left, static_cast<double>(timeheart))) : 0;
}

void MenuStatus::onUpdate() {
    if (hearts) hearts->setValue(static_cast<float>(DataParam::healthcount));
    if (txtGold) txtGold->text = std::to_string(DataParam::totalGold);
    if (!txtCountdown) return;
    int left = 0;
    if (!(heartPanel && heartPanel->activeInHierarchy())) {
        auto& prefs = engine().prefs();
        if (prefs.hasKey(DataParam::LASTTIMEHEART))
            if (auto last = eng::clock::parse(prefs.getString(DataParam::LASTTIMEHEART)))
                left = secondsToNextHeart(DataParam::healthcount, DataParam::timeheart, *last, eng::clock::now());
    }
    // Written before the object is activated, so it never appears with an old time.
    if (left > 0) txtCountdown->text = TimeHeart::countdownText(left);
    const bool show = left > 0;
    if (txtCountdown->gameObject().activeSelf() != show) txtCountdown->gameObject().setActive(show);
}
