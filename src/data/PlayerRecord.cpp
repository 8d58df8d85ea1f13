#include "data/PlayerRecord.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/DataParam.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"

namespace {
// Gold totals come from content; absurd values must not wrap the total around.
std::int32_t addGold(std::int32_t a, std::int32_t b) {
    const long long sum = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(std::clamp<long long>(sum, 0, std::numeric_limits<std::int32_t>::max()));
}
}  // namespace

void PlayerRecord::writeFirstRunDefaults(eng::PrefStore& prefs) {
    if (prefs.hasKey(DataParam::USERNAME)) return;
    prefs.setString(DataParam::USERNAME, DataParam::kFirstRunUserName);
    prefs.setInt(DataParam::CURRENTLEVEL, 0);
    prefs.setInt(DataParam::PROCESSINGAME, 0);
    prefs.setInt(DataParam::COUNTHEALTH, DataParam::kMaxHearts);
    prefs.setInt(DataParam::TIMEHEART, 0);
    prefs.setInt(DataParam::GOLD, 0);
    prefs.setInt(DataParam::TUTORIAL, 0);
    prefs.setInt(DataParam::RATE, 0);
}

void PlayerRecord::load(eng::PrefStore& prefs) {
    for (const DataParam::Entry& e : DataParam::entries()) {
        // The store has already named the bad value; the rest of the record stays as it was.
        if (prefs.isDamaged(e.key)) {
            *e.field = e.firstRun;
            prefs.setInt(e.key, e.firstRun);
        } else if (prefs.hasKey(e.key) && !prefs.ints().count(e.key)) {
            eng::log::warn(std::string("player record: \"") + e.key + "\" is stored as the text \"" +
                           prefs.getString(e.key).substr(0, 40) + "\", not a number; using " +
                           std::to_string(e.firstRun));
            *e.field = e.firstRun;
            prefs.setInt(e.key, e.firstRun);
            prefs.markLoadedFileDamaged();
        } else {
            *e.field = prefs.getInt(e.key);
        }
    }
    if (DataParam::clampLoaded()) {
        prefs.markLoadedFileDamaged();
        for (const DataParam::Entry& e : DataParam::entries())
            if (prefs.hasKey(e.key) && prefs.getInt(e.key) != *e.field) prefs.setInt(e.key, *e.field);
    }
    DataParam::winBanked = false;
    DataParam::winGoldUnpaid = 0;
    countdownMoment_.reset();
    if (DataParam::timeheart >= 1 && prefs.hasKey(DataParam::LASTTIMEHEART))
        countdownMoment_ = eng::clock::parse(prefs.getString(DataParam::LASTTIMEHEART));
    offlineRefill(prefs);
}

void PlayerRecord::boot(eng::PrefStore& prefs) {
    writeFirstRunDefaults(prefs);
    load(prefs);
}

// The hearts earned while the game was closed. The first heart comes once the seconds that
// were left have passed, each further one a full countdown later; what was used up is stored,
// so coming back to the menu again grants nothing twice.
void PlayerRecord::offlineRefill(eng::PrefStore& prefs) {
    if (DataParam::timeheart < 1 || !prefs.hasKey(DataParam::LASTTIMEHEART)) return;
    auto last = eng::clock::parse(prefs.getString(DataParam::LASTTIMEHEART));
    if (!last) {
        eng::log::warn("hearts: unreadable \"lasttimeheart\" entry; no hearts refilled");
        return;
    }
    const double now = eng::clock::now();
    const double elapsed = now - *last;
    if (elapsed < DataParam::timeheart) return;
    const double period = DataParam::kCountdownSeconds;
    const double beyond = elapsed - DataParam::timeheart;  // time since the first heart was due
    const double further = std::floor(beyond / period);
    int hearts = std::max(0, DataParam::healthcount);
    const int granted = static_cast<int>(std::min<double>(DataParam::kMaxHearts, 1.0 + further));
    hearts = std::min(DataParam::kMaxHearts, hearts + granted);
    DataParam::healthcount = hearts;
    std::int32_t left = 0;
    if (hearts < DataParam::kMaxHearts) {
        const double intoPeriod = beyond - further * period;  // 0 <= intoPeriod < period
        left = DataParam::kCountdownSeconds - static_cast<std::int32_t>(intoPeriod);
    }
    prefs.setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
    writeCountdown(prefs, left, now);
    // What was used up is consumed even when no countdown is left to run.
    prefs.setString(DataParam::LASTTIMEHEART, eng::clock::format(now));
}

void PlayerRecord::writeCountdown(eng::PrefStore& prefs, std::int32_t secondsLeft, double moment) {
    DataParam::timeheart = secondsLeft;
    prefs.setInt(DataParam::TIMEHEART, secondsLeft);
    if (secondsLeft < 1) return;
    countdownMoment_ = moment;
    prefs.setString(DataParam::LASTTIMEHEART, eng::clock::format(moment));
}

bool PlayerRecord::save(eng::PrefStore& prefs) {
    std::int32_t level = DataParam::currentlevel;
    std::int32_t process = DataParam::currenProcess;
    std::int32_t gold = DataParam::totalGold;
    if (DataParam::winBanked) {
        DataParam::advanced(level, process);
        gold = addGold(gold, DataParam::winGoldUnpaid);
    }
    prefs.setInt(DataParam::CURRENTLEVEL, level);
    prefs.setInt(DataParam::PROCESSINGAME, process);
    prefs.setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
    // The seconds left go with the moment they were true: a countdown left on a pause and
    // resumed after a restart must not count the time before the pause again.
    if (DataParam::timeheart >= 1) {
        if (!countdownMoment_) countdownMoment_ = eng::clock::now();
        writeCountdown(prefs, DataParam::timeheart, *countdownMoment_);
    } else {
        prefs.setInt(DataParam::TIMEHEART, DataParam::timeheart);
    }
    prefs.setInt(DataParam::MUSICSETTING, DataParam::music);
    prefs.setInt(DataParam::SOUNDSETTING, DataParam::sound);
    prefs.setInt(DataParam::GOLD, gold);
    prefs.setInt(DataParam::RATE, DataParam::rate);
    prefs.setInt(DataParam::REDUCEMOTION, DataParam::reduceMotion);
    // Stored as the stage worth keeping; the lesson in play goes on where it is, so a save in
    // its middle (a pause) does not leave it unable to finish.
    prefs.setInt(DataParam::TUTORIAL, DataParam::keptTutorial(DataParam::tutorial));
    return prefs.save();
}

bool PlayerRecord::save() {
    auto* e = eng::Engine::current();
    return e && save(e->prefs());
}

void PlayerRecord::bankWin(std::int32_t gold) {
    DataParam::winBanked = true;
    DataParam::winGoldUnpaid = std::max<std::int32_t>(0, gold);
    save();
}

void PlayerRecord::winGoldPaid() {
    DataParam::winGoldUnpaid = 0;
    save();
}
