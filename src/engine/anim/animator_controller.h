#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/reflect_fwd.h"

namespace eng {

// A controller asset, read from content/Anim/<Name>.json:
//
//   { "parameters": [ { "name": "TypeStatus", "type": "int", "default": 0 },
//                     { "name": "isMove", "type": "bool" }, { "name": "hit", "type": "trigger" } ],
//     "default": "Idle",                       // first state when omitted
//     "rig": { ... },                          // optional, raw JSON for the rig renderer
//     "states": [ { "name": "Idle", "length": 1.0, "loop": true, "speed": 1,
//                   "events": [ { "time": 0.25, "op": "SetJump2", "arg": 1 } ],
//                   "pose": { ... } } ],        // kept as raw JSON for the rig renderer
//     "transitions": [ { "from": "Idle" | "*", "to": "Walk", "exitTime": 1.0, "duration": 0,
//                        "canTransitionToSelf": false,
//                        "conditions": [ { "param": "isMove", "mode": "true" },
//                                        { "param": "TypeStatus", "mode": "Equals", "value": 1 } ] } ] }
//
// Condition modes: "Equals", "NotEqual", "Greater", "Less" (int and float parameters),
// "true", "false" (bool parameters; a trigger takes "true" or no mode).
// "from": "*" is the any-state source: checked before the current state's own transitions.
// Any key not listed here is an error (typos would otherwise go unnoticed), except "comment".

enum class AnimParamType { Int, Float, Bool, Trigger };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Int;
    float defaultValue = 0;  ///< ints, floats and bools (0 / 1) alike
};

enum class AnimConditionMode { Equals, NotEqual, Greater, Less, True, False };

struct AnimCondition {
    int param = -1;  ///< index into AnimatorController::parameters
    AnimConditionMode mode = AnimConditionMode::True;
    float threshold = 0;
};

struct AnimEvent {
    float time = 0;  ///< seconds into the clip
    std::string op;  ///< operation called on the components of the animator's object
    std::optional<int> arg;
};

struct AnimState {
    std::string name;
    float length = 0;  ///< clip length, seconds (0: a still pose)
    bool loop = false;
    float speed = 1;                ///< multiplies the animator's speed
    std::vector<AnimEvent> events;  ///< sorted by time
    Json pose;                      ///< raw rig keyframes for the renderer; null when the state has none
};

struct AnimTransition {
    int from = -1;  ///< state index, or -1 for the any-state source
    int to = 0;
    std::optional<float> exitTime;     ///< normalized (1.0 = end of the clip)
    float duration = 0;                ///< blend time the renderer may use; switching is immediate
    bool canTransitionToSelf = false;  ///< any-state only: may re-enter the state it is in
    std::vector<AnimCondition> conditions;
};

// A parsed, immutable controller shared by every animator that uses it.
class AnimatorController {
public:
    /// Parses a controller; nullptr with "<where>: <field>: <problem>" in err.
    static std::shared_ptr<const AnimatorController> fromJson(const Json& j, const std::string& path,
                                                              const std::string& where, std::string& err);

    const std::string& path() const { return path_; }  ///< resource path, e.g. "Anim/Walker"
    const std::string& file() const { return file_; }  ///< the file it was read from, for messages
    const std::vector<AnimParameter>& parameters() const { return parameters_; }
    const std::vector<AnimState>& states() const { return states_; }
    const std::vector<AnimTransition>& transitions() const { return transitions_; }
    int defaultState() const { return defaultState_; }
    const Json& rig() const { return rig_; }  ///< null when the file has none
    /// -1 when there is none of that name.
    int parameterIndex(const std::string& name) const;
    int stateIndex(const std::string& name) const;
    /// Any-state transitions first, then those leaving `state`, each group in file order.
    const std::vector<int>& transitionsFrom(int state) const;

private:
    struct Reader;
    std::string path_;
    std::string file_;
    std::vector<AnimParameter> parameters_;
    std::vector<AnimState> states_;
    std::vector<AnimTransition> transitions_;
    std::vector<std::vector<int>> byState_;
    int defaultState_ = 0;
    Json rig_;
    std::unordered_map<std::string, int> paramIndex_;
    std::unordered_map<std::string, int> stateIndex_;
};

}  // namespace eng
