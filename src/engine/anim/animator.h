#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

class AnimationSystem;
// The controller asset and its parts are in engine/anim/animator_controller.h; most users of
// an animator only play states and set parameters, and need not parse its JSON.
class AnimatorController;
struct AnimState;
struct AnimTransition;
enum class AnimParamType;

// Runs a controller asset on its object. The AnimationSystem advances it once per frame in the
// animate slot: the state's time moves on, events passed on the way call their operation on the
// components of this object, then the first transition whose conditions hold switches the state.
//
// Parameters and the state survive while the object is active; deactivation puts the animator
// back to the default state and the parameters' defaults, so a pooled object comes back fresh.
class Animator : public Component {
public:
    std::string controller;  ///< resource path of the controller asset, e.g. "Anim/Walker"
    float speed = 1;         ///< multiplies the time of every state

    /// Enters the state at once from its start, also when it is the current one. An unknown
    /// name logs an error and leaves the state as it was.
    void play(const std::string& state);

    /// Unknown names or a parameter of another type log a warning and change nothing;
    /// reads of unknown names give 0 / false.
    void setInteger(const std::string& name, int value);
    void setFloat(const std::string& name, float value);
    void setBool(const std::string& name, bool value);
    void setTrigger(const std::string& name);
    void resetTrigger(const std::string& name);
    int getInteger(const std::string& name) const;
    float getFloat(const std::string& name) const;
    bool getBool(const std::string& name) const;
    bool hasParameter(const std::string& name) const;

    /// The current state (layer 0, the only layer); "" and 0 without a usable controller.
    const std::string& currentStateName() const;
    float currentStateLength() const;  ///< seconds, of the state as it is now (right after play too)
    bool isInState(const std::string& name) const { return currentStateName() == name; }
    /// Seconds since the state was entered, not wrapped by looping.
    float stateTime() const { return time_; }
    /// stateTime / length: 1 at the end of the first pass, 2.5 halfway through a looping third.
    float normalizedTime() const;
    /// For the renderer: the state being shown (its pose) and its place in the clip, wrapped for
    /// looping states and held at the end otherwise. nullptr without a controller.
    const AnimState* currentState() const;
    float clipTime() const;

    /// Loads `controller` if that has not happened yet; false when it cannot be used.
    bool ensureController();
    const std::shared_ptr<const AnimatorController>& controllerAsset() const { return asset_; }

    /// One frame's advance: time, events, then at most one transition. Called by AnimationSystem.
    void advance(float dt);

    /// Makes its controller ahead, while the scene loads.
    void prepare() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend class AnimationSystem;
    void resetToDefaults();
    void enter(int state);
    void fireEvents(double from, double to);
    bool conditionsHold(const AnimTransition& t, double prevNorm, double norm) const;
    int paramFor(const std::string& name, AnimParamType type, const char* what) const;
    void warnOnce(const std::string& msg) const;

    std::shared_ptr<const AnimatorController> asset_;
    std::string loadedPath_;
    bool loadFailed_ = false;
    int state_ = -1;
    double time_ = 0;
    long long entered_ = 0;                    ///< counts state entries, so an event that plays a state stops the rest
    std::vector<float> values_;                ///< by parameter index
    mutable std::vector<std::string> warned_;  ///< problems already logged by this animator
    bool warnedNoController_ = false;
    AnimationSystem* system_ = nullptr;
    int slot_ = -1;
};

}  // namespace eng
