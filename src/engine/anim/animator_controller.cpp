#include "engine/anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "engine/content/json_reader.h"

namespace eng {
namespace {

// Errors name the file and the place in it, e.g. "content/Anim/Walker.json: states[2].length: ...".
struct Reader : JsonReader {
    bool number(const Json& j, const std::string& field, float& out) {
        if (!j.is_number()) return fail(field, "expected a number");
        double v = j.get<double>();
        if (!std::isfinite(v)) return fail(field, "expected a finite number");
        out = static_cast<float>(v);
        return true;
    }
    bool string(const Json& j, const std::string& field, std::string& out) {
        if (!j.is_string() || j.get<std::string>().empty()) return fail(field, "expected a non-empty string");
        out = j.get<std::string>();
        return true;
    }
};

std::string at(const std::string& list, size_t i) { return list + "[" + std::to_string(i) + "]"; }

bool parseType(const std::string& s, AnimParamType& t) {
    if (s == "int") t = AnimParamType::Int;
    else if (s == "float") t = AnimParamType::Float;
    else if (s == "bool") t = AnimParamType::Bool;
    else if (s == "trigger") t = AnimParamType::Trigger;
    else return false;
    return true;
}

bool parseMode(const std::string& s, AnimConditionMode& m) {
    if (s == "Equals") m = AnimConditionMode::Equals;
    else if (s == "NotEqual") m = AnimConditionMode::NotEqual;
    else if (s == "Greater") m = AnimConditionMode::Greater;
    else if (s == "Less") m = AnimConditionMode::Less;
    else if (s == "true") m = AnimConditionMode::True;
    else if (s == "false") m = AnimConditionMode::False;
    else return false;
    return true;
}

}  // namespace

std::shared_ptr<const AnimatorController> AnimatorController::fromJson(const Json& j, const std::string& path,
                                                                       const std::string& where, std::string& err) {
    Reader r{{where, err}};
    auto c = std::make_shared<AnimatorController>();
    c->path_ = path;
    if (!j.is_object()) { r.fail("(top)", "expected an object"); return nullptr; }
    if (!r.onlyKeys(j, "", {"parameters", "default", "states", "transitions", "rig"})) return nullptr;
    if (j.contains("rig")) c->rig_ = j["rig"];

    // Parameters.
    if (j.contains("parameters")) {
        const Json& ps = j["parameters"];
        if (!ps.is_array()) { r.fail("parameters", "expected a list"); return nullptr; }
        for (size_t i = 0; i < ps.size(); ++i) {
            const Json& p = ps[i];
            std::string f = at("parameters", i);
            if (!p.is_object()) { r.fail(f, "expected an object"); return nullptr; }
            if (!r.onlyKeys(p, f, {"name", "type", "default"})) return nullptr;
            AnimParameter par;
            if (!p.contains("name")) { r.fail(f + ".name", "missing"); return nullptr; }
            if (!r.string(p["name"], f + ".name", par.name)) return nullptr;
            std::string type;
            if (!p.contains("type")) { r.fail(f + ".type", "missing (int, float, bool, trigger)"); return nullptr; }
            if (!r.string(p["type"], f + ".type", type)) return nullptr;
            if (!parseType(type, par.type)) {
                r.fail(f + ".type", "unknown type '" + type + "' (int, float, bool, trigger)");
                return nullptr;
            }
            if (p.contains("default")) {
                const Json& d = p["default"];
                switch (par.type) {
                    case AnimParamType::Int:
                        if (!d.is_number_integer()) { r.fail(f + ".default", "expected an integer"); return nullptr; }
                        par.defaultValue = static_cast<float>(d.get<int>());
                        break;
                    case AnimParamType::Float:
                        if (!r.number(d, f + ".default", par.defaultValue)) return nullptr;
                        break;
                    case AnimParamType::Bool:
                    case AnimParamType::Trigger:
                        if (!d.is_boolean()) { r.fail(f + ".default", "expected true or false"); return nullptr; }
                        par.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                        break;
                }
            }
            if (c->paramIndex_.count(par.name)) { r.fail(f + ".name", "duplicate parameter '" + par.name + "'"); return nullptr; }
            c->paramIndex_[par.name] = static_cast<int>(c->parameters_.size());
            c->parameters_.push_back(std::move(par));
        }
    }

    // States.
    if (!j.contains("states") || !j["states"].is_array() || j["states"].empty()) {
        r.fail("states", "expected a list of at least one state");
        return nullptr;
    }
    const Json& ss = j["states"];
    for (size_t i = 0; i < ss.size(); ++i) {
        const Json& s = ss[i];
        std::string f = at("states", i);
        if (!s.is_object()) { r.fail(f, "expected an object"); return nullptr; }
        if (!r.onlyKeys(s, f, {"name", "length", "loop", "speed", "events", "pose"})) return nullptr;
        AnimState st;
        if (!s.contains("name")) { r.fail(f + ".name", "missing"); return nullptr; }
        if (!r.string(s["name"], f + ".name", st.name)) return nullptr;
        if (!s.contains("length")) { r.fail(f + ".length", "missing (clip length in seconds)"); return nullptr; }
        if (!r.number(s["length"], f + ".length", st.length)) return nullptr;
        if (st.length < 0) { r.fail(f + ".length", "must not be negative"); return nullptr; }
        if (s.contains("loop")) {
            if (!s["loop"].is_boolean()) { r.fail(f + ".loop", "expected true or false"); return nullptr; }
            st.loop = s["loop"].get<bool>();
        }
        if (s.contains("speed") && !r.number(s["speed"], f + ".speed", st.speed)) return nullptr;
        if (st.speed < 0) { r.fail(f + ".speed", "must not be negative"); return nullptr; }
        if (s.contains("pose")) st.pose = s["pose"];
        if (s.contains("events")) {
            const Json& es = s["events"];
            if (!es.is_array()) { r.fail(f + ".events", "expected a list"); return nullptr; }
            for (size_t k = 0; k < es.size(); ++k) {
                const Json& e = es[k];
                std::string g = f + "." + at("events", k);
                if (!e.is_object()) { r.fail(g, "expected an object"); return nullptr; }
                if (!r.onlyKeys(e, g, {"time", "op", "arg"})) return nullptr;
                AnimEvent ev;
                if (!e.contains("time")) { r.fail(g + ".time", "missing"); return nullptr; }
                if (!r.number(e["time"], g + ".time", ev.time)) return nullptr;
                if (ev.time < 0 || ev.time > st.length) {
                    char range[64];
                    std::snprintf(range, sizeof range, "outside the clip (0 to %g s)", static_cast<double>(st.length));
                    r.fail(g + ".time", range);
                    return nullptr;
                }
                if (!e.contains("op")) { r.fail(g + ".op", "missing"); return nullptr; }
                if (!r.string(e["op"], g + ".op", ev.op)) return nullptr;
                if (e.contains("arg")) {
                    if (!e["arg"].is_number_integer()) { r.fail(g + ".arg", "expected an integer"); return nullptr; }
                    ev.arg = e["arg"].get<int>();
                }
                st.events.push_back(std::move(ev));
            }
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimEvent& a, const AnimEvent& b) { return a.time < b.time; });
        }
        if (c->stateIndex_.count(st.name)) { r.fail(f + ".name", "duplicate state '" + st.name + "'"); return nullptr; }
        c->stateIndex_[st.name] = static_cast<int>(c->states_.size());
        c->states_.push_back(std::move(st));
    }

    if (j.contains("default")) {
        std::string d;
        if (!r.string(j["default"], "default", d)) return nullptr;
        c->defaultState_ = c->stateIndex(d);
        if (c->defaultState_ < 0) { r.fail("default", "no state named '" + d + "'"); return nullptr; }
    }

    // Transitions.
    if (j.contains("transitions")) {
        const Json& ts = j["transitions"];
        if (!ts.is_array()) { r.fail("transitions", "expected a list"); return nullptr; }
        for (size_t i = 0; i < ts.size(); ++i) {
            const Json& t = ts[i];
            std::string f = at("transitions", i);
            if (!t.is_object()) { r.fail(f, "expected an object"); return nullptr; }
            if (!r.onlyKeys(t, f, {"from", "to", "exitTime", "duration", "canTransitionToSelf", "conditions"}))
                return nullptr;
            AnimTransition tr;
            std::string from, to;
            if (!t.contains("from")) { r.fail(f + ".from", "missing (a state name or \"*\")"); return nullptr; }
            if (!r.string(t["from"], f + ".from", from)) return nullptr;
            if (from != "*") {
                tr.from = c->stateIndex(from);
                if (tr.from < 0) { r.fail(f + ".from", "no state named '" + from + "'"); return nullptr; }
            }
            if (!t.contains("to")) { r.fail(f + ".to", "missing"); return nullptr; }
            if (!r.string(t["to"], f + ".to", to)) return nullptr;
            tr.to = c->stateIndex(to);
            if (tr.to < 0) { r.fail(f + ".to", "no state named '" + to + "'"); return nullptr; }
            if (t.contains("exitTime")) {
                float e = 0;
                if (!r.number(t["exitTime"], f + ".exitTime", e)) return nullptr;
                if (e < 0) { r.fail(f + ".exitTime", "must not be negative"); return nullptr; }
                tr.exitTime = e;
            }
            if (t.contains("duration")) {
                if (!r.number(t["duration"], f + ".duration", tr.duration)) return nullptr;
                if (tr.duration < 0) { r.fail(f + ".duration", "must not be negative"); return nullptr; }
            }
            if (t.contains("canTransitionToSelf")) {
                if (!t["canTransitionToSelf"].is_boolean()) {
                    r.fail(f + ".canTransitionToSelf", "expected true or false");
                    return nullptr;
                }
                tr.canTransitionToSelf = t["canTransitionToSelf"].get<bool>();
            }
            if (t.contains("conditions")) {
                const Json& cs = t["conditions"];
                if (!cs.is_array()) { r.fail(f + ".conditions", "expected a list"); return nullptr; }
                for (size_t k = 0; k < cs.size(); ++k) {
                    const Json& cj = cs[k];
                    std::string g = f + "." + at("conditions", k);
                    if (!cj.is_object()) { r.fail(g, "expected an object"); return nullptr; }
                    if (!r.onlyKeys(cj, g, {"param", "mode", "value"})) return nullptr;
                    AnimCondition cond;
                    std::string pname;
                    if (!cj.contains("param")) { r.fail(g + ".param", "missing"); return nullptr; }
                    if (!r.string(cj["param"], g + ".param", pname)) return nullptr;
                    cond.param = c->parameterIndex(pname);
                    if (cond.param < 0) { r.fail(g + ".param", "no parameter named '" + pname + "'"); return nullptr; }
                    AnimParamType type = c->parameters_[static_cast<size_t>(cond.param)].type;
                    bool boolish = type == AnimParamType::Bool || type == AnimParamType::Trigger;
                    if (cj.contains("mode")) {
                        std::string m;
                        if (!r.string(cj["mode"], g + ".mode", m)) return nullptr;
                        if (!parseMode(m, cond.mode)) {
                            r.fail(g + ".mode", "unknown mode '" + m + "' (Equals, NotEqual, Greater, Less, true, false)");
                            return nullptr;
                        }
                    } else if (!boolish) {
                        r.fail(g + ".mode", "missing (Equals, NotEqual, Greater, Less)");
                        return nullptr;
                    }
                    bool boolMode = cond.mode == AnimConditionMode::True || cond.mode == AnimConditionMode::False;
                    if (boolish != boolMode) {
                        r.fail(g + ".mode", boolish ? "a bool or trigger parameter takes \"true\" or \"false\""
                                                    : "a number parameter takes Equals, NotEqual, Greater or Less");
                        return nullptr;
                    }
                    if (type == AnimParamType::Trigger && cond.mode == AnimConditionMode::False) {
                        r.fail(g + ".mode", "a trigger takes \"true\" only");
                        return nullptr;
                    }
                    if (!boolish) {
                        if (!cj.contains("value")) { r.fail(g + ".value", "missing"); return nullptr; }
                        if (type == AnimParamType::Int && !cj["value"].is_number_integer()) {
                            r.fail(g + ".value", "expected an integer");
                            return nullptr;
                        }
                        if (!r.number(cj["value"], g + ".value", cond.threshold)) return nullptr;
                    } else if (cj.contains("value")) {
                        r.fail(g + ".value", "a bool condition has no value; use \"mode\": \"true\" or \"false\"");
                        return nullptr;
                    }
                    tr.conditions.push_back(cond);
                }
            }
            // A transition with neither conditions nor an exit time would fire every frame.
            if (tr.conditions.empty() && !tr.exitTime) {
                r.fail(f, "needs conditions or an exit time");
                return nullptr;
            }
            c->transitions_.push_back(std::move(tr));
        }
    }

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

const std::vector<int>& AnimatorController::transitionsFrom(int state) const {
    static const std::vector<int> none;
    if (state < 0 || state >= static_cast<int>(byState_.size())) return none;
    return byState_[static_cast<size_t>(state)];
}

}  // namespace eng
