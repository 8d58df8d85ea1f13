#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/rig.h"

namespace eng {

class Animator;
class AnimatorController;

// Draws a skeletal rig (see rig.h for the format) posed by the Animator on the same object (or
// its nearest ancestor with one): the current state's pose at its clip time. A state change
// blends from the pose on screen over blendTime.
//
//   { "type": "RigRenderer", "rig": "", "blendTime": 0.1, "state": "Idle" }
//
// rig: resource path of a file whose "rig" key holds the rig; empty: the Animator's controller's.
// state: the pose shown without an Animator (or when its controller has no such state).
class RigRenderer : public Renderer {
public:
    std::string rig;
    float blendTime = 0.1f;   // seconds
    std::string state;

    // The rig in use, loading it on first need; nullptr when there is none.
    const Rig* currentRig();
    // Bone transforms (bone space to object space) of the pose to show now, at game time `now`.
    // False when there is no rig.
    bool currentPose(double now, std::vector<gfx::Affine>& bones);
    // Whether bone i is hidden in the pose currentPose last made.
    bool hiddenBone(int i) const {
        return i >= 0 && static_cast<size_t>(i) < shown_.size() && shown_[static_cast<size_t>(i)].hidden;
    }

    Bounds localBounds() const override;
    // Loads the rig early so the view test uses its real extent.
    void onStart() override;

private:
    bool ensureRig();
    const RigClip* clipFor(const std::string& stateName);

    std::shared_ptr<const Rig> rig_;
    std::shared_ptr<const AnimatorController> rigFrom_;  // the controller the rig and clips came from
    std::string loadedPath_;
    bool failed_ = false;
    std::vector<std::pair<std::string, RigClip>> clips_;
    std::vector<BonePose> shown_, from_, target_;
    std::string shownState_;
    double blendStart_ = -1;
    double lastNow_ = -1;
    Bounds bounds_{{-0.5f, 0}, {0.5f, 1.5f}};
};

void registerRigRenderer();

}  // namespace eng
