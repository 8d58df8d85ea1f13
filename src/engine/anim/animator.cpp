/*
 * Runs a state machine of timed clips for one object: an advance moves the current state's time,
 * fires the events it passed, then takes at most one transition. The controller asset is loaded on
 * first use and only read here, while parameter values are kept per animator as floats, in the
 * asset's parameter order. Event handlers can call back into this object, so code that follows a
 * callback checks a life token and the entry counter before trusting the state it had.
 */
#include "engine/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator_controller.h"
#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {
namespace {

const std::string kNoState;

// A tiny looping clip under a long frame would otherwise fire its events hundreds of times.
constexpr long long kMaxPassesPerAdvance = 8;

std::string who(const Animator& a) {
    return "animator on '" + a.gameObject().name + "' (" + (a.controller.empty() ? "no controller" : a.controller) +
           ")";
}

// Normalized time of a state; a still pose (length 0) is always at its end.
double normalized(const AnimState& s, double t) { return s.length > 0 ? t / s.length : 1.0; }

// How many times a looping state has passed normalized point e by normalized time x.
double passesOver(double x, double e) { return x + 1e-9 >= e ? std::floor(x - e + 1e-9) + 1 : 0; }

}  // namespace

void Animator::warnOnce(const std::string& msg) const {
    if (std::find(warned_.begin(), warned_.end(), msg) != warned_.end()) return;
    warned_.push_back(msg);
    log::warn(msg);
}

// Only warms the system's cache; asset_ and the current state are untouched until ensureController
// runs.
void Animator::prepare() {
    if (controller.empty() || !gameObject().engine()) return;
    if (auto* sys = gameObject().engine()->module<AnimationSystem>()) sys->controller(controller);
}

bool Animator::ensureController() {
    if (asset_ && loadedPath_ == controller) return true;
    if (controller.empty()) return false;
    // A failure is remembered with its path, so calls made every frame neither load nor log again;
    // a different path gets a new try.
    if (loadFailed_ && loadedPath_ == controller) return false;
    loadedPath_ = controller;
    Engine* e = gameObject().engine() ? gameObject().engine() : Engine::current();
    std::shared_ptr<const AnimatorController> c;
    if (e) {
        if (auto* sys = e->module<AnimationSystem>()) {
            c = sys->controller(controller);
        } else if (auto asset = e->resources().load(controller)) {
            std::string err;
            c = AnimatorController::fromJson(asset->json, controller, asset->file.string(), err);
            if (!c) log::error(err);
        }
    }
    asset_ = c;
    loadFailed_ = !c;
    if (!c) {
        state_ = -1;
        values_.clear();
        return false;
    }
    resetToDefaults();
    return true;
}

// Rebuilds values_ in the order of the asset's parameters, which is what lets one index address
// both.
void Animator::resetToDefaults() {
    if (!asset_) return;
    values_.clear();
    for (auto& p : asset_->parameters()) values_.push_back(p.defaultValue);
    enter(asset_->defaultState());
}

// The counter rises even when the same state is entered again, a restart that comparing state_
// alone would miss.
void Animator::enter(int state) {
    state_ = state;
    time_ = 0;
    ++entered_;
}

// Restarts the state from time 0 even if it is already current; an unknown name leaves the current
// state running.
void Animator::play(const std::string& state) {
    if (!ensureController()) {
        // Pins play states every frame while held: one line per animator is enough.
        if (!warnedNoController_) log::error(who(*this) + ": cannot play '" + state + "' without a controller");
        warnedNoController_ = true;
        return;
    }
    int s = asset_->stateIndex(state);
    if (s < 0) {
        log::error(who(*this) + ": no state named '" + state + "'");
        return;
    }
    enter(s);
}

// Gives an index valid for both values_ and the asset's parameters, or -1, on which setters do
// nothing and getters return zero or false.
int Animator::paramFor(const std::string& name, AnimParamType type, const char* what) const {
    // Reads and writes load the controller on first use, so a parameter set in another
    // component's creation hook, before this animator was activated, is not lost.
    if (!const_cast<Animator*>(this)->ensureController()) return -1;
    int i = asset_->parameterIndex(name);
    // Game code sets parameters every frame: each mistake is reported once per animator.
    if (i < 0 || static_cast<size_t>(i) >= values_.size()) {
        warnOnce(who(*this) + ": no parameter named '" + name + "'");
        return -1;
    }
    if (asset_->parameters()[static_cast<size_t>(i)].type != type) {
        warnOnce(who(*this) + ": parameter '" + name + "' is not " + what);
        return -1;
    }
    return i;
}

void Animator::setInteger(const std::string& name, int value) {
    int i = paramFor(name, AnimParamType::Int, "an int");
    // Ints share the float storage, so they are exact only up to 16777216; 16777217 reads back as
    // 16777216.
    if (i >= 0) values_[static_cast<size_t>(i)] = static_cast<float>(value);
}
void Animator::setFloat(const std::string& name, float value) {
    int i = paramFor(name, AnimParamType::Float, "a float");
    if (i >= 0 && std::isfinite(value)) values_[static_cast<size_t>(i)] = value;
}
void Animator::setBool(const std::string& name, bool value) {
    int i = paramFor(name, AnimParamType::Bool, "a bool");
    if (i >= 0) values_[static_cast<size_t>(i)] = value ? 1.0f : 0.0f;
}
void Animator::setTrigger(const std::string& name) {
    int i = paramFor(name, AnimParamType::Trigger, "a trigger");
    // Stays set across frames until a transition that tests it is taken, resetTrigger clears it or
    // the parameters are reset.
    if (i >= 0) values_[static_cast<size_t>(i)] = 1.0f;
}
void Animator::resetTrigger(const std::string& name) {
    int i = paramFor(name, AnimParamType::Trigger, "a trigger");
    if (i >= 0) values_[static_cast<size_t>(i)] = 0.0f;
}
int Animator::getInteger(const std::string& name) const {
    int i = paramFor(name, AnimParamType::Int, "an int");
    return i >= 0 ? static_cast<int>(std::lround(values_[static_cast<size_t>(i)])) : 0;
}
float Animator::getFloat(const std::string& name) const {
    int i = paramFor(name, AnimParamType::Float, "a float");
    return i >= 0 ? values_[static_cast<size_t>(i)] : 0.0f;
}
bool Animator::getBool(const std::string& name) const {
    int i = paramFor(name, AnimParamType::Bool, "a bool");
    return i >= 0 && values_[static_cast<size_t>(i)] != 0.0f;
}
bool Animator::hasParameter(const std::string& name) const {
    return const_cast<Animator*>(this)->ensureController() && asset_->parameterIndex(name) >= 0;
}

const AnimState* Animator::currentState() const {
    if (!const_cast<Animator*>(this)->ensureController()) return nullptr;
    if (state_ < 0 || state_ >= static_cast<int>(asset_->states().size())) return nullptr;
    return &asset_->states()[static_cast<size_t>(state_)];
}

const std::string& Animator::currentStateName() const {
    const AnimState* s = currentState();
    return s ? s->name : kNoState;
}

float Animator::currentStateLength() const {
    const AnimState* s = currentState();
    return s ? s->length : 0.0f;
}

float Animator::normalizedTime() const {
    const AnimState* s = currentState();
    return s ? static_cast<float>(normalized(*s, time_)) : 0.0f;
}

// At time 5 in a 2 second clip, a looping state gives 1 and any other holds at 2, while
// normalizedTime gives 2.5 for both.
float Animator::clipTime() const {
    const AnimState* s = currentState();
    if (!s || s->length <= 0) return 0;
    if (s->loop) return static_cast<float>(std::fmod(time_, static_cast<double>(s->length)));
    return static_cast<float>(std::min(time_, static_cast<double>(s->length)));
}

void Animator::fireEvents(double from, double to) {
    const AnimState& st = asset_->states()[static_cast<size_t>(state_)];
    if (st.events.empty() || to <= from) return;
    // Event times are absolute within one pass; [from, to) is the time passed this frame, so an
    // event fires exactly once per pass, and one at 0 fires on the first advance after entry.
    const double len = st.length;
    long long firstPass = 0, lastPass = 0;
    if (st.loop && len > 0) {
        firstPass = static_cast<long long>(std::floor(from / len));
        lastPass = static_cast<long long>(std::floor(to / len));
        // Keeps the latest passes: a 0.5 second loop moved from 0 to 10.25 has lastPass 20, so
        // firstPass becomes 13 and the events of passes 0 to 12 are skipped.
        firstPass = std::max(firstPass, lastPass - kMaxPassesPerAdvance + 1);
    }
    const long long entry = entered_;
    WeakLife life = lifeToken();
    for (long long pass = firstPass; pass <= lastPass; ++pass) {
        for (size_t i = 0; i < st.events.size(); ++i) {
            const AnimEvent& ev = st.events[i];
            double at = static_cast<double>(pass) * len + ev.time;
            // An event at 0.5 is left out of a step from 0.3 to 0.5 and fires in the next one,
            // which starts at 0.5.
            if (at < from || at >= to) continue;
            int n = callOnObject(gameObject(), ev.op, ev.arg);
            // The handler may have destroyed this animator, so this test must come before anything
            // that reads a member.
            if (life.expired()) return;
            if (n == 0)
                warnOnce(who(*this) + ": event '" + ev.op + "' of state '" + st.name +
                         "' has no receiver on the object");
            // The handler played another state, or switched this animator off: the rest of
            // this state's events are no longer due.
            if (entered_ != entry || !isActiveAndEnabled()) return;
        }
    }
}

bool Animator::conditionsHold(const AnimTransition& t, double prevNorm, double norm) const {
    if (t.exitTime) {
        const AnimState& st = asset_->states()[static_cast<size_t>(state_)];
        double e = *t.exitTime;
        // With an exit point of 0.75, a step from 1.7 to 1.8 raises the count from 1 to 2 and
        // qualifies; one from 1.8 to 2.2 stays at 2 and does not. If the other conditions fail at
        // the crossing, the transition waits for the next pass.
        if (st.loop && st.length > 0) {
            // Looping: the exit point is met once per pass, when it is crossed.
            if (passesOver(norm, e) <= passesOver(prevNorm, e)) return false;
        } else if (norm + 1e-9 < e) {
            // Without looping the exit point stays met once reached, so the conditions may come
            // true later.
            return false;
        }
    }
    for (const AnimCondition& c : t.conditions) {
        // An unusable parameter index blocks the transition; advance relies on this when it
        // indexes the same conditions to clear triggers.
        if (c.param < 0 || static_cast<size_t>(c.param) >= values_.size()) return false;
        float v = values_[static_cast<size_t>(c.param)];
        bool ok = false;
        switch (c.mode) {
            case AnimConditionMode::Equals:
                ok = v == c.threshold;
                break;
            case AnimConditionMode::NotEqual:
                ok = v != c.threshold;
                break;
            case AnimConditionMode::Greater:
                ok = v > c.threshold;
                break;
            case AnimConditionMode::Less:
                ok = v < c.threshold;
                break;
            case AnimConditionMode::True:
                ok = v != 0;
                break;
            case AnimConditionMode::False:
                ok = v == 0;
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::advance(float dt) {
    if (!ensureController() || !currentState()) return;
    const AnimState& st = asset_->states()[static_cast<size_t>(state_)];
    double step = static_cast<double>(dt) * std::max(0.0f, speed) * st.speed;
    // Time never runs backwards, as the event range and the crossing test need. With a step of 0
    // the transitions below are still tested, so a stopped animator can leave its state.
    if (!std::isfinite(step) || step < 0) step = 0;
    double prev = time_;
    time_ += step;
    const long long entry = entered_;
    WeakLife life = lifeToken();
    fireEvents(prev, time_);
    if (life.expired() || entered_ != entry || !isActiveAndEnabled()) return;

    double prevNorm = normalized(st, prev), norm = normalized(st, time_);
    for (int ti : asset_->transitionsFrom(state_)) {
        const AnimTransition& t = asset_->transitions()[static_cast<size_t>(ti)];
        // A transition with a negative from can lead to the state already playing; without this
        // test a condition that stays true would restart that state on every advance.
        if (t.from < 0 && t.to == state_ && !t.canTransitionToSelf) continue;
        if (!conditionsHold(t, prevNorm, norm)) continue;
        // Only the triggers this transition tested are used up; others stay set for a later one.
        for (const AnimCondition& c : t.conditions)
            if (asset_->parameters()[static_cast<size_t>(c.param)].type == AnimParamType::Trigger)
                values_[static_cast<size_t>(c.param)] = 0;
        // The first transition that holds wins, so their order is their priority. Time left over
        // past the exit point is dropped, as the new state starts at 0.
        enter(t.to);
        return;
    }
}

void Animator::onEnable() {
    system_ = engine().module<AnimationSystem>();
    if (system_) system_->animatorEnabled(*this);
}

// Besides leaving the active list, this drops the parameter values set so far, so the next
// activation begins in the default state.
void Animator::onDisable() {
    if (system_) system_->animatorDisabled(*this);
    system_ = nullptr;
    resetToDefaults();
}

void Animator::onDestroy() {
    // The system keeps a plain pointer to this animator, which must be gone before the object is;
    // after onDisable system_ is null and nothing is left to do.
    if (system_) system_->animatorDisabled(*this);
    system_ = nullptr;
}

}  // namespace eng
