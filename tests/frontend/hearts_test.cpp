/*
 * Checks how hearts come back: by time while the game was closed, by the countdown on the menu's
 * heart panel, and by watching a video. Most tests write the stored hearts, seconds left and
 * moment of leaving first, then load the menu, which works out what has been earned and puts it
 * into DataParam and back into the store. Tests of elapsed time also set the clock, before the
 * engine is made, and move it by hand. DataParam is static and shared by all tests, so each starts
 * from what loading the menu puts there.
 */
#include <gtest/gtest.h>

#include "data/DataParam.h"
#include "data/TimeHeart.h"
#include "engine/core/log.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "frontend/MenuController.h"
#include "menu_helpers.h"
#include "sdk/ads/ad_network.h"

using namespace menu_test;
using testing_support::TestEngine;

namespace {
// A store as a player left it: hearts, seconds left and the moment the countdown was left.
void leftWith(eng::PrefStore& p, int hearts, int secondsLeft, const std::string& leftAt) {
    p.setString("username", "Quenwyl");
    p.setInt("counthealth", hearts);
    p.setInt("timeheart", secondsLeft);
    // An empty moment leaves the key unwritten, as in a store where no countdown was ever left.
    if (!leftAt.empty()) p.setString("lasttimeheart", leftAt);
}

std::string countdownCaption(eng::Engine& e) {
    auto* o = objectAt(e, "Canvas/HeartPanel/TxtTimeCD");
    return o ? o->getComponent<eng::Text>()->text : "<none>";
}

// Only for use once the menu scene is loaded, as the object is taken to exist.
TimeHeart* timeHeart(eng::Engine& e) { return objectAt(e, "Canvas/HeartPanel/TxtTimeCD")->getComponent<TimeHeart>(); }
}  // namespace

TEST(HeartRefill, HeartsEarnedWhileClosedByTable) {
    struct Case {
        const char* what;
        int hearts, secondsLeft;
        double away;
        int wantHearts, wantSecondsLeft;
        bool consumed;  // the refill moved "lasttimeheart" to now
    };
    // The first heart costs the stored seconds, each further one 1200, and a heart exactly due
    // counts. With 300 left and 1800 away: 300 pays for one, 1200 for the second, and the other
    // 300 leave 900 of the third countdown. At three hearts the seconds become 0. If nothing is
    // due, seconds and moment both stay as they were, so the time away is still counted from the
    // old moment at the next load.
    const Case cases[] = {
        {"not yet due", 0, 300, 299, 0, 300, false},
        {"exactly due", 0, 300, 300, 1, 1200, true},
        {"just past due", 0, 300, 301, 1, 1199, true},
        {"second heart due", 0, 300, 1500, 2, 1200, true},
        {"into the third countdown", 0, 300, 1800, 2, 900, true},
        {"all three", 0, 300, 2700, 3, 0, true},
        {"a long time", 0, 300, 1e6, 3, 0, true},
        {"two left, one due", 2, 300, 301, 3, 0, true},
        {"one left, two due", 1, 100, 1400, 3, 0, true},
        {"clock set back", 0, 300, -500, 0, 300, false},
        {"no countdown stored", 0, 0, 5000, 0, 0, false},
    };
    for (const Case& c : cases) {
        // Declared before the engine, so the set clock is in place when the engine starts and is
        // destroyed after it.
        SetClock clock(baseTime());
        TestEngine t;
        leftWith(t->prefs(), c.hearts, c.secondsLeft, eng::clock::format(baseTime()));
        clock.advance(c.away);
        ASSERT_TRUE(t->loadSceneNow("MainMenu"));
        EXPECT_EQ(DataParam::healthcount, c.wantHearts) << c.what;
        EXPECT_EQ(t->prefs().getInt("counthealth"), c.wantHearts) << c.what;
        EXPECT_EQ(DataParam::timeheart, c.wantSecondsLeft) << c.what;
        EXPECT_EQ(t->prefs().getInt("timeheart"), c.wantSecondsLeft) << c.what;
        std::string want = eng::clock::format(c.consumed ? clock.now() : baseTime());
        EXPECT_EQ(t->prefs().getString("lasttimeheart"), want) << c.what;
    }
}

TEST(HeartRefill, ASecondMenuLoadGrantsOnlyWhatHasBeenEarnedSince) {
    SetClock clock(baseTime());
    TestEngine t;
    leftWith(t->prefs(), 0, 300, eng::clock::format(baseTime()));
    clock.advance(301);
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    EXPECT_EQ(DataParam::healthcount, 1);

    // Back to the menu twice within the next countdown: nothing more.
    for (int i = 0; i < 2; ++i) {
        clock.advance(100);
        // This save must leave seconds and moment as a matching pair. If it moved the moment to
        // now but kept 1199 seconds, each visit would push the next heart further away.
        t->notifyPause(true);  // as the level's home button saves before switching
        ASSERT_TRUE(t->loadSceneNow("MainMenu"));
        EXPECT_EQ(DataParam::healthcount, 1) << "visit " << i;
    }
    // 1199 s after the first grant the next heart is due.
    clock.advance(999);
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    EXPECT_EQ(DataParam::healthcount, 2);
}

TEST(HeartRefill, AnUnreadableMomentGrantsNothing) {
    SetClock clock(baseTime());
    TestEngine t;
    leftWith(t->prefs(), 0, 300, "last tuesday");
    clock.advance(5000);
    eng::LogCapture log;
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    EXPECT_EQ(DataParam::healthcount, 0);
    // The stored text is left as it was, and the log has to name its key so that the bad entry can
    // be found.
    EXPECT_EQ(t->prefs().getString("lasttimeheart"), "last tuesday");
    EXPECT_TRUE(log.contains("lasttimeheart"));
}

TEST(HeartCountdown, AFreshCountdownShowsNineteenFiftyNineAndCountsDown) {
    SetClock clock(baseTime());
    TestEngine t;
    // An older moment from an earlier countdown must not shorten the fresh one.
    leftWith(t->prefs(), 0, 0, eng::clock::format(baseTime() - 500));
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(2);
    tap(*t, "BtnPlay");
    ASSERT_TRUE(isShown(*t, "Canvas/HeartPanel"));
    // The tap's second frame ran after the panel opened; the first second has not passed yet.
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 19:59");
    // Opening the panel with no seconds left starts at 1200 and takes the first second at once, so
    // 1199 is stored together with the present moment, not the one from 500 seconds earlier.
    EXPECT_EQ(t->prefs().getString("lasttimeheart"), eng::clock::format(baseTime()));
    EXPECT_EQ(t->prefs().getInt("timeheart"), 1199);
    t->runSeconds(1.0f);
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 19:58");
    t->runSeconds(60.0f);
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 18:58");
}

TEST(HeartCountdown, LeavingAndComingBackResumesWhereTheClockSays) {
    SetClock clock(baseTime());
    TestEngine t;
    leftWith(t->prefs(), 0, 601, eng::clock::format(baseTime()));
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(2);
    tap(*t, "BtnPlay");
    // 601 is stored, and opening takes one second off: 600, shown as 10:00.
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 10:00");
    tap(*t, "BtnClose");  // left with 600 seconds to go
    ASSERT_FALSE(isShown(*t, "Canvas/HeartPanel"));
    EXPECT_EQ(t->prefs().getInt("timeheart"), 600);

    clock.advance(100);
    tap(*t, "BtnPlay");
    // 600 when closed, less 100 seconds away by the clock, less the one taken on opening: 499, or
    // 08:19.
    EXPECT_EQ(timeHeart(*t)->timeCD, 499);
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 08:19");
}

TEST(HeartCountdown, TheEndOfACountdownAddsAHeartAndStartsTheNext) {
    SetClock clock(baseTime());
    TestEngine t;
    leftWith(t->prefs(), 0, 3, eng::clock::format(baseTime()));
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(2);
    tap(*t, "BtnPlay");
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 00:02");
    t->runSeconds(2.0f);
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 00:00");
    // 00:00 is still shown for a full second; the heart comes when that second has passed, not
    // when the caption reaches zero.
    EXPECT_EQ(DataParam::healthcount, 0);
    t->runSeconds(1.0f);
    EXPECT_EQ(DataParam::healthcount, 1);
    EXPECT_EQ(t->prefs().getInt("counthealth"), 1);
    EXPECT_EQ(objectAt(*t, "Canvas/HeartPanel/HeartSlider")->getComponent<eng::Slider>()->value, 1.0f);
    EXPECT_EQ(countdownCaption(*t), "+1 Live in 19:59") << "the next heart's countdown begins at once";
    EXPECT_TRUE(isShown(*t, "Canvas/HeartPanel"));
}

TEST(HeartCountdown, AddHeartByHeartsHeld) {
    struct Case {
        int hearts;
        int want;
        bool panelOpen;   // myObject (the heart panel) stays shown
        int secondsLeft;  // -1: unchanged
    };
    // The next countdown starts at once and shows its first second gone.
    for (Case c : {Case{-2, 1, true, 1199}, Case{0, 1, true, 1199}, Case{2, 3, false, 0}, Case{3, 3, true, -1}}) {
        SetClock clock(baseTime());
        TestEngine t;
        leftWith(t->prefs(), 0, 0, "");
        ASSERT_TRUE(t->loadSceneNow("MainMenu"));
        t->runFrames(2);
        tap(*t, "BtnPlay");
        ASSERT_TRUE(isShown(*t, "Canvas/HeartPanel"));
        // Set only after Play has opened the panel, which needs the player to be out of hearts. A
        // negative count is treated as none, so -2 becomes 1, and at 3 nothing is added and the
        // countdown is left alone.
        DataParam::healthcount = c.hearts;
        int timeBefore = DataParam::timeheart;
        int saves = t->prefs().saveCount();
        timeHeart(*t)->AddHeart();
        EXPECT_EQ(DataParam::healthcount, c.want) << c.hearts;
        EXPECT_EQ(isShown(*t, "Canvas/HeartPanel"), c.panelOpen) << c.hearts;
        EXPECT_EQ(DataParam::timeheart, c.secondsLeft < 0 ? timeBefore : c.secondsLeft) << c.hearts;
        EXPECT_GT(t->prefs().saveCount(), saves) << "AddHeart always saves";
        if (c.panelOpen && c.hearts < 3) {
            // One countdown, not two: ten seconds later it is ten seconds further on.
            t->runSeconds(10.0f);
            // 1199 - 10 = 1189. The tap had already started a countdown, so AddHeart has to
            // replace it; two running together would take off 20.
            EXPECT_EQ(DataParam::timeheart, 1189) << c.hearts;
        }
    }
}

TEST(HeartVideo, AHeartPerVideoUntilFull) {
    struct Case {
        int hearts;
        int want;
        bool panelOpen;
    };
    for (Case c : {Case{3, 3, true}, Case{2, 3, false}, Case{0, 1, true}}) {
        TestEngine t;
        leftWith(t->prefs(), c.hearts, 0, "");
        instantAds(*t);
        ASSERT_TRUE(t->loadSceneNow("MainMenu"));
        t->runFrames(2);
        // The panel as Play opens it; at three hearts it is opened by hand.
        objectAt(*t, "Canvas/HeartPanel")->setActive(true);
        DataParam::healthcount = c.hearts;
        tap(*t, "BtnVideo");
        t->runFrames(3);
        EXPECT_EQ(DataParam::healthcount, c.want) << c.hearts;
        EXPECT_EQ(t->prefs().getInt("counthealth"), c.want) << c.hearts;
        EXPECT_EQ(isShown(*t, "Canvas/HeartPanel"), c.panelOpen) << c.hearts;
        // Exactly one event per video, reported even when the hearts were already full and nothing
        // was added.
        EXPECT_EQ(eventNames(*t), std::vector<std::string>{"Watch_ads_extraplay"}) << c.hearts;
        // Full hearts leave no countdown behind for a later refill to pay out.
        if (!c.panelOpen) {
            EXPECT_EQ(t->prefs().getInt("timeheart"), 0);
        }
        if (c.panelOpen && c.hearts < 3) {
            EXPECT_EQ(objectAt(*t, "Canvas/HeartPanel/HeartSlider")->getComponent<eng::Slider>()->value,
                      static_cast<float>(c.want));
        }
    }
}

TEST(HeartVideo, NoVideoAvailableLeavesThePanelAsItWas) {
    TestEngine t;
    leftWith(t->prefs(), 0, 0, "");
    instantAds(*t, sdk::ads::Availability::None);
    ASSERT_TRUE(t->loadSceneNow("MainMenu"));
    t->runFrames(2);
    tap(*t, "BtnPlay");
    // With no video to show, the tap must neither grant a heart, nor close the panel, nor report
    // an event.
    tap(*t, "BtnVideo");
    t->runFrames(5);
    EXPECT_EQ(DataParam::healthcount, 0);
    EXPECT_TRUE(isShown(*t, "Canvas/HeartPanel"));
    EXPECT_TRUE(eventNames(*t).empty());
}

// Minutes are not wrapped into hours, so 6000 gives 100:00. Below zero, the parts follow C++
// division, which cuts towards zero: -61 splits into -1 and -1, and each sign stands before two
// padded digits.
TEST(HeartCountdownText, MinutesAndSecondsTwoDigitsEach) {
    struct Case {
        int seconds;
        const char* text;
    };
    for (Case c : {Case{1199, "+1 Live in 19:59"}, Case{0, "+1 Live in 00:00"}, Case{61, "+1 Live in 01:01"},
                   Case{6000, "+1 Live in 100:00"}, Case{-1, "+1 Live in 00:-01"}, Case{-61, "+1 Live in -01:-01"}})
        EXPECT_EQ(TimeHeart::countdownText(c.seconds), c.text) << c.seconds;
}
