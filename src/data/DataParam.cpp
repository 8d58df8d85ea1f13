/*
 * Keeps the player record within its limits and moves it on after a won level. The entries table
 * ties each store key to a static field, a first-run value and a range; clampLoaded walks it, and
 * advanceLevel applies advanced to the live fields.
 */
#include "data/DataParam.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"

const std::array<DataParam::Entry, 10>& DataParam::entries() {
    constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();
    static const std::array<Entry, 10> table = {{
        {CURRENTLEVEL, &currentlevel, 0, 0, kLastLevelIndex},
        {PROCESSINGAME, &currenProcess, 0, 0, kProcessSteps - 1},
        {COUNTHEALTH, &healthcount, kMaxHearts, 0, kMaxHearts},
        {TIMEHEART, &timeheart, 0, 0, kCountdownSeconds},
        {MUSICSETTING, &music, 0, 0, 1},
        {SOUNDSETTING, &sound, 0, 0, 1},
        {GOLD, &totalGold, 0, 0, kNoLimit},
        // Stage 3 is what a lesson whose last step ran twice has reached; it counts as finished.
        {TUTORIAL, &tutorial, 0, 0, 3},
        {RATE, &rate, 0, 0, 1},
        {REDUCEMOTION, &reduceMotion, 0, 0, 1},
    }};
    return table;
}

bool DataParam::clampLoaded() {
    bool changed = false;
    for (const Entry& e : entries()) {
        // An out-of-range value goes to the nearest bound, not to its first-run value: a level of
        // 200 becomes 124, and hearts of -1 become 0, not 3.
        const std::int32_t v = std::clamp(*e.field, e.min, e.max);
        if (v == *e.field) continue;
        eng::log::warn(std::string("player record: \"") + e.key + "\" " + std::to_string(*e.field) +
                       " is out of range; using " + std::to_string(v));
        *e.field = v;
        changed = true;
    }
    return changed;
}

// Changes only the two values passed in, so copies can be advanced without touching the record. On
// the last level the strip still moves: level 124 with strip 4 becomes 124 with strip 0.
void DataParam::advanced(std::int32_t& level, std::int32_t& process) {
    if (level < kLastLevelIndex) level += 1;
    if (process < kProcessSteps - 1)
        process += 1;
    else
        process = 0;
}

void DataParam::advanceLevel() {
    advanced(currentlevel, currenProcess);
    winBanked = false;
    // Nothing here adds this gold to totalGold, so any payment has to be made before this call.
    winGoldUnpaid = 0;
}
