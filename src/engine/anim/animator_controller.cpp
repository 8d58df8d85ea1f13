/*
 * Turns a controller's JSON into an AnimatorController in which names have become indices.
 * fromJson takes the sections in a fixed order: parameters, states, the default state, then
 * transitions, because each later section looks up names that the earlier ones stored. The first
 * problem ends the parse with a message in err and a nullptr result, so callers get a complete
 * controller or none. Once the sections are read, the transitions are sorted into one list per
 * state, which transitionsFrom hands out without searching.
 */
#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/content/json_reader.h"

namespace eng {
namespace {

constexpr EnumTable<AnimParamType> kParamTypes = {{"int", AnimParamType::Int},
                                                  {"float", AnimParamType::Float},
                                                  {"bool", AnimParamType::Bool},
                                                  {"trigger", AnimParamType::Trigger}};

// The last two spellings are JSON strings, "true" and "false", not JSON booleans.
constexpr EnumTable<AnimConditionMode> kModes = {
    {"Equals", AnimConditionMode::Equals},   {"NotEqual", AnimConditionMode::NotEqual},
    {"Greater", AnimConditionMode::Greater}, {"Less", AnimConditionMode::Less},
    {"true", AnimConditionMode::True},       {"false", AnimConditionMode::False}};

// Upper bound for fields that only have to be 0 or more, such as lengths, speeds and exit times.
constexpr double kNoLimit = JsonReader::kFloatMax;

}  // namespace

// The sections of a controller file, in the order they depend on each other.
struct AnimatorController::Reader : JsonReader {
    // The controller being filled. After a failure it may hold some of the entries; fromJson then
    // drops it whole.
    AnimatorController& c;

    // Reads one parameter. The default goes through a variable of the declared type and is then
    // stored as a float, the one form used for all types: true becomes 1, and an omitted default
    // stays 0.
    bool parameter(const Json& p, const std::string& f) {
        if (!onlyKeys(p, f, {"name", "type", "default"})) return false;
        AnimParameter par;
        if (!string(p, f, "name", par.name, Need::Required)) return false;
        // Checked ahead of choice() so that the message can list the accepted types.
        if (!p.contains("type")) return fail(at(f, "type"), "missing (int, float, bool, trigger)");
        if (!choice(p, f, "type", par.type, kParamTypes, Need::Required)) return false;
        switch (par.type) {
            case AnimParamType::Int: {
                int d = 0;
                if (!integer(p, f, "default", d, Need::Optional)) return false;
                par.defaultValue = static_cast<float>(d);
                break;
            }
            case AnimParamType::Float:
                if (!number(p, f, "default", par.defaultValue, Need::Optional)) return false;
                break;
            case AnimParamType::Bool:
            case AnimParamType::Trigger: {
                bool d = false;
                if (!boolean(p, f, "default", d, Need::Optional)) return false;
                par.defaultValue = d ? 1.0f : 0.0f;
                break;
            }
        }
        if (c.paramIndex_.count(par.name)) return fail(at(f, "name"), "duplicate parameter '" + par.name + "'");
        // The index is the size before push_back, so the map entry and the vector slot agree;
        // swapping these two lines would make every index one too high.
        c.paramIndex_[par.name] = static_cast<int>(c.parameters_.size());
        c.parameters_.push_back(std::move(par));
        return true;
    }

    // Reads one event of a state whose length must already be in st, since the time is checked
    // against it. The time is in clip seconds, before any speed is applied.
    bool event(const Json& e, const std::string& g, const AnimState& st, AnimEvent& ev) {
        if (!onlyKeys(e, g, {"time", "op", "arg"})) return false;
        if (!number(e, g, "time", ev.time, Need::Required)) return false;
        // Both ends are allowed: with length 1.0, times 0 and 1.0 pass and 1.01 fails. A still
        // pose of length 0 can only have events at 0.
        if (ev.time < 0 || ev.time > st.length) {
            char range[64];
            std::snprintf(range, sizeof range, "outside the clip (0 to %g s)", static_cast<double>(st.length));
            return fail(at(g, "time"), range);
        }
        if (!string(e, g, "op", ev.op, Need::Required)) return false;
        // Without the key, arg stays an empty optional, which keeps "no argument" distinct from an
        // argument of 0.
        if (e.contains("arg")) {
            int arg = 0;
            if (!integer(e, g, "arg", arg, Need::Required)) return false;
            ev.arg = arg;
        }
        return true;
    }

    // Reads one state with its events. The state is built in a local and reaches the controller
    // only after its last check, so a rejected state leaves neither a map entry nor a vector slot.
    bool state(const Json& s, const std::string& f) {
        if (!onlyKeys(s, f, {"name", "length", "loop", "speed", "events", "pose"})) return false;
        AnimState st;
        if (!string(s, f, "name", st.name, Need::Required)) return false;
        if (!s.contains("length")) return fail(at(f, "length"), "missing (clip length in seconds)");
        // Has to come before the events below, whose times are checked against this length.
        if (!number(s, f, "length", st.length, Need::Required, 0, kNoLimit)) return false;
        if (!boolean(s, f, "loop", st.loop, Need::Optional)) return false;
        if (!number(s, f, "speed", st.speed, Need::Optional, 0, kNoLimit)) return false;
        if (s.contains("pose")) st.pose = s["pose"];
        const Json* es = nullptr;
        if (!list(s, f, "events", es, Need::Optional)) return false;
        if (es) {
            for (size_t k = 0; k < es->size(); ++k) {
                AnimEvent ev;
                if (!event((*es)[k], at(at(f, "events"), k), st, ev)) return false;
                st.events.push_back(std::move(ev));
            }
            // The file may list events in any order. The stable sort puts them by time and keeps
            // file order among events at the same time.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
        if (c.stateIndex_.count(st.name)) return fail(at(f, "name"), "duplicate state '" + st.name + "'");
        c.stateIndex_[st.name] = static_cast<int>(c.states_.size());
        c.states_.push_back(std::move(st));
        return true;
    }

    // A state named by the field; "*" (any state) gives -1 when allowed.
    bool stateRef(const Json& t, const std::string& f, const char* key, int& out, bool anyAllowed) {
        std::string name;
        if (!t.contains(key)) return fail(at(f, key), anyAllowed ? "missing (a state name or \"*\")" : "missing");
        if (!string(t, f, key, name, Need::Required)) return false;
        // Tested before the lookup, so as a source "*" always means any state. For a target it is
        // an ordinary name and fails unless a state is called that.
        if (anyAllowed && name == "*") {
            out = -1;
            return true;
        }
        // All states are in the index by now, so a transition may name states in any order of the
        // file.
        out = c.stateIndex(name);
        if (out < 0) return fail(at(f, key), "no state named '" + name + "'");
        return true;
    }

    // Reads one condition and ties its mode to the parameter's type: bools and triggers take the
    // true/false modes, ints and floats the four comparisons. Later code can therefore trust that
    // mode and type fit together.
    bool condition(const Json& cj, const std::string& g, AnimCondition& cond) {
        if (!onlyKeys(cj, g, {"param", "mode", "value"})) return false;
        std::string pname;
        if (!string(cj, g, "param", pname, Need::Required)) return false;
        cond.param = c.parameterIndex(pname);
        if (cond.param < 0) return fail(at(g, "param"), "no parameter named '" + pname + "'");
        const AnimParamType type = c.parameters_[static_cast<size_t>(cond.param)].type;
        const bool boolish = type == AnimParamType::Bool || type == AnimParamType::Trigger;
        if (!cj.contains("mode") && !boolish) return fail(at(g, "mode"), "missing (Equals, NotEqual, Greater, Less)");
        // An omitted mode leaves the struct's default, True, which is why only bools and triggers
        // may omit it.
        if (!choice(cj, g, "mode", cond.mode, kModes, Need::Optional)) return false;
        const bool boolMode = cond.mode == AnimConditionMode::True || cond.mode == AnimConditionMode::False;
        // Fails when exactly one side is boolean: an int with "true" gives false != true, and a
        // bool with "Greater" gives true != false.
        if (boolish != boolMode)
            return fail(at(g, "mode"), boolish ? "a bool or trigger parameter takes \"true\" or \"false\""
                                               : "a number parameter takes Equals, NotEqual, Greater or Less");
        if (type == AnimParamType::Trigger && cond.mode == AnimConditionMode::False)
            return fail(at(g, "mode"), "a trigger takes \"true\" only");
        if (boolish) {
            if (cj.contains("value"))
                return fail(at(g, "value"), "a bool condition has no value; use \"mode\": \"true\" or \"false\"");
            return true;
        }
        // An int parameter's value is read as an integer and then kept as a float, like the
        // parameter values themselves.
        if (type == AnimParamType::Int) {
            int v = 0;
            if (!integer(cj, g, "value", v, Need::Required)) return false;
            cond.threshold = static_cast<float>(v);
            return true;
        }
        return number(cj, g, "value", cond.threshold, Need::Required);
    }

    bool transition(const Json& t, const std::string& f) {
        if (!onlyKeys(t, f, {"from", "to", "exitTime", "duration", "canTransitionToSelf", "conditions"})) return false;
        AnimTransition tr;
        if (!stateRef(t, f, "from", tr.from, true) || !stateRef(t, f, "to", tr.to, false)) return false;
        // The optional is set only when the key is present, so an exit time of 0 still counts as
        // one in the check below that asks for conditions or an exit time.
        if (t.contains("exitTime")) {
            float e = 0;
            if (!number(t, f, "exitTime", e, Need::Required, 0, kNoLimit)) return false;
            tr.exitTime = e;
        }
        if (!number(t, f, "duration", tr.duration, Need::Optional, 0, kNoLimit)) return false;
        if (!boolean(t, f, "canTransitionToSelf", tr.canTransitionToSelf, Need::Optional)) return false;
        const Json* cs = nullptr;
        if (!list(t, f, "conditions", cs, Need::Optional)) return false;
        // cs stays null when the list is omitted, and the loop is then skipped.
        for (size_t k = 0; cs && k < cs->size(); ++k) {
            AnimCondition cond;
            if (!condition((*cs)[k], at(at(f, "conditions"), k), cond)) return false;
            tr.conditions.push_back(cond);
        }
        // A transition with neither conditions nor an exit time would fire every frame.
        if (tr.conditions.empty() && !tr.exitTime) return fail(f, "needs conditions or an exit time");
        c.transitions_.push_back(std::move(tr));
        return true;
    }

    // Each entry of a list through one section reader.
    template <class F>
    bool each(const Json& j, const char* key, Need need, bool nonEmpty, F read) {
        // Stays null for an omitted optional list, which then counts as read without entries.
        // Otherwise the member function passed as `read` gets each entry with its path, and the
        // first failure stops the loop.
        const Json* l = nullptr;
        if (!list(j, "", key, l, need, nonEmpty)) return false;
        for (size_t i = 0; l && i < l->size(); ++i)
            if (!(this->*read)((*l)[i], at(key, i))) return false;
        return true;
    }
};

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& path,
                                                                       const std::string& where, std::string& err) {
    auto c = std::make_shared<AnimatorController>();
    // The inner braces fill the JsonReader base, the rest the controller reference. Errors
    // reported through r end up in the caller's err.
    Reader r{{where, err}, *c};
    c->path_ = path;
    c->file_ = where;
    if (!r.onlyKeys(j, "", {"parameters", "default", "states", "transitions", "rig"})) return nullptr;
    if (j.contains("rig")) c->rig_ = j["rig"];
    if (!r.each(j, "parameters", Need::Optional, false, &Reader::parameter)) return nullptr;
    // This test makes j["states"] valid to read: on a const JSON object, [] with a missing key is
    // undefined behaviour.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        r.fail("states", "expected a list of at least one state");
        return nullptr;
    }
    if (!r.each(j, "states", Need::Required, true, &Reader::state)) return nullptr;
    // Without the key, defaultState_ keeps its initial 0, the first state, which exists because an
    // empty list was refused above.
    if (j.contains("default")) {
        std::string d;
        if (!r.string(j, "", "default", d, Need::Required)) return nullptr;
        c->defaultState_ = c->stateIndex(d);
        if (c->defaultState_ < 0) {
            r.fail("default", "no state named '" + d + "'");
            return nullptr;
        }
    }
    if (!r.each(j, "transitions", Need::Optional, false, &Reader::transition)) return nullptr;

    // Two passes per state put the any-state transitions ahead of its own. With Idle = 0, Walk = 1
    // and the transitions Idle to Walk, * to Hit, Walk to Idle, Idle gets {1, 0} and Walk gets {1,
    // 2}.
    c->byState_.assign(c->states_.size(), {});
    for (size_t s = 0; s < c->states_.size(); ++s) {
        auto& list = c->byState_[s];
        for (size_t i = 0; i < c->transitions_.size(); ++i)
            if (c->transitions_[i].from < 0) list.push_back(static_cast<int>(i));
        for (size_t i = 0; i < c->transitions_.size(); ++i)
            if (c->transitions_[i].from == static_cast<int>(s)) list.push_back(static_cast<int>(i));
    }
    return c;
}

int AnimatorController::parameterIndex(const std::string& name) const {
    auto it = paramIndex_.find(name);
    return it == paramIndex_.end() ? -1 : it->second;
}

int AnimatorController::stateIndex(const std::string& name) const {
    auto it = stateIndex_.find(name);
    return it == stateIndex_.end() ? -1 : it->second;
}

// Any index out of range, including the -1 of "no state", gives a shared empty list, so callers
// can loop over the result unchecked. The reference to a real list lasts as long as the
// controller.
const std::vector<int>& AnimatorController::transitionsFrom(int state) const {
    static const std::vector<int> none;
    if (state < 0 || state >= static_cast<int>(byState_.size())) return none;
    return byState_[static_cast<size_t>(state)];
}

}  // namespace eng
