#pragma once
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace eng {
class Animator;
class SceneLoad;
}  // namespace eng

// On each scene's loading panel. Showing the panel plays its animation and loads the scene
// named in `scenes` in the background; the new scene takes over no sooner than 1.5 s later.
class LoadingScene : public eng::Component {
public:
    // The scene to load next, "MainMenu" or "PlayGame"; kept across scene changes.
    static inline std::string scenes;

    eng::Animator* anim = nullptr;  // "LoadingAnim"

    static constexpr float kMinimumSeconds = 1.5f;

    // Starts the background load, holds it back for 1.5 s, then lets it take over.
    eng::Routine DelayLoadingGame();

    // The background load this panel started (null before it starts).
    const std::shared_ptr<eng::SceneLoad>& currentLoad() const { return load_; }

    void onEnable() override;
    void onStart() override;

private:
    // Lets the load take over once the panel has been up for the minimum time.
    eng::Routine releaseAfter(float seconds);

    std::shared_ptr<eng::SceneLoad> load_;
    double loadStartedAt_ = 0;  // game time the background load began
};
