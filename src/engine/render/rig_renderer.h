#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/render/renderer.h"
#include "engine/render/rig.h"
#include "engine/render/rig_poser.h"

namespace eng {

class AnimatorController;

// Draws a skeletal rig (see rig.h for the format) posed by the Animator on the same object (or
// its nearest ancestor with one): the current state's pose at its clip time. A state change
// blends from the pose on screen over blendTime.
//
//   { "type": "RigRenderer", "rig": "", "blendTime": 0.1 }
//
// rig: resource path of a file whose "rig" key holds the rig; empty: the Animator's controller's.
// Without an Animator the rig stands in its rest pose.
//
// A plain Renderer on an object whose own Animator's controller has a rig draws that rig too.
class RigRenderer : public Renderer {
public:
    std::string rig;
    float blendTime = 0.1f;  ///< seconds

    /// The rig in use, loading it on first need; nullptr when there is none.
    const Rig* currentRig();
    /// Bone transforms (bone space to object space) of the pose to show now, at game time `now`.
    /// False when there is no rig.
    bool currentPose(double now, std::vector<gfx::Affine>& bones);
    const RigPoser& poser() const { return poser_; }

    Bounds localBounds() const override;
    void record(WorldRecorder& r) override { r.rig(*this); }
    /// Makes its animator's rig ahead, while the scene loads.
    void prepare() override;
    /// Loads the rig early so the view test uses its real extent.
    void onStart() override;

private:
    std::shared_ptr<const Rig> fileRig_;
    std::string loadedPath_;
    bool failed_ = false;
    std::shared_ptr<const AnimatorController> clipsFrom_;  ///< the controller fileClips_ were read from
    std::vector<RigClip> fileClips_;                       ///< its clips against fileRig_
    RigPoser poser_;
    Bounds bounds_{{-0.5f, 0}, {0.5f, 1.5f}};
};

void registerRigRenderer();

}  // namespace eng
