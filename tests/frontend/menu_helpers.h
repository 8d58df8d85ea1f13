#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/prefs/pref_store.h"
#include "engine/ui/ui_system.h"
#include "sdk/ads/ad_network.h"
#include "sdk/analytics/analytics_service.h"
#include "support/test_engine.h"

namespace menu_test {

// A clock the test moves by hand; the system clock is back once it goes.
class SetClock {
public:
    explicit SetClock(double start) : now_(start) {
        eng::clock::setSource([this] { return now_; });
    }
    ~SetClock() { eng::clock::setSource({}); }
    SetClock(const SetClock&) = delete;
    SetClock& operator=(const SetClock&) = delete;
    void set(double t) { now_ = t; }
    void advance(double s) { now_ += s; }
    double now() const { return now_; }

private:
    double now_;
};

// A moment well inside the clock's range for every case.
inline double baseTime() { return eng::clock::fromParts(2026, 3, 14, 9, 30, 0); }

// An object by its path of names from a root, active or not.
inline eng::GameObject* objectAt(eng::Engine& e, const std::string& path) {
    auto slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& r : e.sceneRoots())
        if (r->name == head) return slash == std::string::npos ? r.get() : r->find(path.substr(slash + 1));
    for (auto& r : e.survivorRoots())
        if (r->name == head) return slash == std::string::npos ? r.get() : r->find(path.substr(slash + 1));
    return nullptr;
}

inline bool isShown(eng::Engine& e, const std::string& path) {
    auto* o = objectAt(e, path);
    return o && o->activeInHierarchy();
}

// Presses and releases the pointer on the centre of the active widget of that name, through
// input and the UI as a player's tap goes.
inline void tap(eng::Engine& e, const std::string& objectName) {
    auto* ui = e.module<eng::UiSystem>();
    auto* input = e.module<eng::Input>();
    ASSERT_TRUE(ui && input);
    auto c = ui->widgetCenter(objectName);
    ASSERT_TRUE(c.has_value()) << "no active widget " << objectName;
    input->pointerDown(c->x, c->y);
    e.frame(e.settings().headlessFrameTime);
    input->pointerUp(c->x, c->y);
    e.frame(e.settings().headlessFrameTime);
}

inline std::vector<std::string> eventNames(eng::Engine& e) {
    auto* a = e.module<sdk::analytics::AnalyticsService>();
    return a ? a->eventNames() : std::vector<std::string>{};
}

inline std::vector<eng::AudioNotice> audioNotices(eng::Engine& e) {
    auto* sys = e.module<eng::AudioSystem>();
    auto* nb = sys ? sys->nullBackend() : nullptr;
    return nb ? nb->notices : std::vector<eng::AudioNotice>{};
}

inline int countNotices(eng::Engine& e, eng::AudioNotice::Kind kind, const std::string& clip,
                        const std::string& source = "") {
    int n = 0;
    for (auto& no : audioNotices(e))
        if (no.kind == kind && (clip.empty() || no.clip == clip) && (source.empty() || no.source == source)) ++n;
    return n;
}

// Ads answer at once: no load delay, a video always there.
inline void instantAds(eng::Engine& e, sdk::ads::Availability a = sdk::ads::Availability::Always) {
    auto* net = e.module<sdk::ads::AdNetwork>();
    ASSERT_TRUE(net);
    net->setLoadDelay(0);
    net->setAvailability(a);
}

}  // namespace menu_test
