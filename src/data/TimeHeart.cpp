#include "data/TimeHeart.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace {
// "{0:00}": at least two digits, a minus sign in front of negative values.
std::string twoDigits(int v) {
    char buf[16];
    if (v < 0)
        std::snprintf(buf, sizeof buf, "-%02d", -v);
    else
        std::snprintf(buf, sizeof buf, "%02d", v);
    return buf;
}
}  // namespace

std::string TimeHeart::countdownText(int seconds) {
    // Integer division and remainder truncate toward zero, as the caption always has.
    return "+1 Live in " + twoDigits(seconds / 60) + ":" + twoDigits(seconds % 60);
}

void TimeHeart::onEnable() {
    auto& prefs = engine().prefs();
    double now = eng::clock::now();
    if (DataParam::healthcount <= 0 && DataParam::timeheart <= 0) {
        // A fresh countdown; its start is also the moment the next activation measures from,
        // so an older moment left by an earlier countdown cannot shorten it.
        timeCD = kCountdownSeconds;
        PlayerRecord::writeCountdown(prefs, timeCD, now);
        prefs.save();
    }
    if (DataParam::timeheart < 1) return;
    if (prefs.hasKey(DataParam::LASTTIMEHEART)) {
        auto last = eng::clock::parse(prefs.getString(DataParam::LASTTIMEHEART));
        if (!last) {
            eng::log::warn("hearts: unreadable \"lasttimeheart\" entry; no countdown");
            return;
        }
        double elapsed = now - *last;
        if (elapsed < DataParam::timeheart) {
            // A clock set back makes elapsed negative and the countdown longer; keep it in range.
            double left = DataParam::timeheart - std::trunc(elapsed);
            left = std::min(left, static_cast<double>(std::numeric_limits<int>::max() / 2));
            timeCD = static_cast<int>(left);
            PlayerRecord::writeCountdown(prefs, timeCD, now);
            prefs.save();
        }
    }
    startRoutine(_CD());
}

void TimeHeart::onDisable() {
    auto& prefs = engine().prefs();
    // With the hearts full no countdown is running, whatever this one last showed.
    if (timeCD >= 1 && DataParam::healthcount < kMaxHearts) {
        PlayerRecord::writeCountdown(prefs, timeCD, eng::clock::now());
    } else {
        PlayerRecord::writeCountdown(prefs, 0, eng::clock::now());
    }
    prefs.save();
}

eng::Routine TimeHeart::_CD() {
    const int mine = ++run_;
    for (;;) {
        timeCD -= 1;
        PlayerRecord::writeCountdown(engine().prefs(), timeCD, eng::clock::now());
        if (txtTimeCD) txtTimeCD->setText(countdownText(timeCD));
        co_await eng::waitSeconds(1.0f);
        if (mine != run_) co_return;
        if (timeCD < 1) {
            AddHeart();
            co_return;
        }
    }
}

void TimeHeart::AddHeart() {
    auto& prefs = engine().prefs();
    if (DataParam::healthcount < 0) DataParam::healthcount = 0;
    if (DataParam::healthcount <= kMaxHearts - 1) {
        DataParam::healthcount += 1;
        // The next heart's countdown begins at once; with the hearts full none runs, so a
        // later loss does not find a countdown already under way.
        bool more = DataParam::healthcount < kMaxHearts;
        timeCD = more ? kCountdownSeconds : 0;
        PlayerRecord::writeCountdown(prefs, timeCD, eng::clock::now());
        prefs.setInt(DataParam::COUNTHEALTH, DataParam::healthcount);
        if (slCountTurn) slCountTurn->setValue(static_cast<float>(DataParam::healthcount));
        if (more) {
            startRoutine(_CD());
        } else if (myObject) {
            myObject->setActive(false);
        }
    }
    prefs.save();
}
