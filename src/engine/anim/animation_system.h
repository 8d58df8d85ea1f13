#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/engine.h"

namespace eng {

// Advances every active Animator in the animate slot of the frame (after routines and delayed
// calls) and fires their events; keeps parsed controllers by resource path.
class AnimationSystem : public EngineModule {
public:
    explicit AnimationSystem(Engine& engine);

    /// The parsed controller at a resource path ("Anim/Walker" -> content/Anim/Walker.json), cached;
    /// nullptr after logging an error naming the file and the field. A failure is cached too.
    /// Safe on any thread: a scene's controllers are made while its loading panel shows.
    std::shared_ptr<const AnimatorController> controller(const std::string& path);
    void clearCache();

    /// Animators that become active during the pass are advanced from the next frame on.
    void animate(float dt) override;
    int activeCount() const;

    /// Used by Animator.
    void animatorEnabled(Animator& a);
    void animatorDisabled(Animator& a);

private:
    Engine& engine_;
    std::mutex cacheMutex_;
    std::unordered_map<std::string, std::shared_ptr<const AnimatorController>> cache_;
    std::vector<Animator*> active_;  ///< null slots compacted after each pass
};

// Registers the Animator component ("controller", "speed") and adds the AnimationSystem.
AnimationSystem& installAnimation(Engine& engine);

}  // namespace eng
