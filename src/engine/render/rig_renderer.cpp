/*
 * Chooses the rig and clip for one object and has its RigPoser turn them into bone transforms. The
 * rig comes from the renderer's own file when one is named, otherwise from the shared library
 * entry of the animator's controller. currentRig also refreshes bounds_, which localBounds merely
 * returns, so the bounds are real only once a rig has been fetched.
 */
#include "engine/render/rig_renderer.h"

#include <cmath>

#include "engine/anim/animation_system.h"
#include "engine/anim/animator.h"
#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace eng {

void RigRenderer::prepare() {
    // A rig file of its own is this renderer's alone; only the controllers' rigs are shared.
    const Animator* a = gameObject().getComponentInParent<Animator>();
    Engine* e = gameObject().engine();
    if (!rig.empty() || !a || a->controller.empty() || !e) return;
    // The library's answer is dropped here: the call is made to fill its cache, so that later
    // lookups find the rig parsed.
    if (auto* sys = e->module<AnimationSystem>()) RigLibrary::shared().of(sys->controller(a->controller));
}

void RigRenderer::onStart() {
    // Loading the rig sets the bounds to its rest extent.
    currentRig();
}

const Rig* RigRenderer::currentRig() {
    if (!rig.empty()) {
        if (loadedPath_ != rig) {
            // Recorded before loading, so a file that fails is tried and logged once, not on each
            // call; a changed path loads again. Clearing clipsFrom_ makes currentPose parse the
            // clips anew, as they were read against the old rig's bones.
            loadedPath_ = rig;
            clipsFrom_.reset();
            std::vector<std::string> warnings;
            auto asset = engine().resources().load(rig);
            fileRig_ = asset && asset->json.is_object() && asset->json.contains("rig")
                           ? Rig::fromJson(asset->json["rig"], asset->file.string(), warnings)
                           : nullptr;
            for (auto& w : warnings) log::warn(w);
            failed_ = !fileRig_;
            if (failed_)
                log::error(rig + ": no \"rig\" with \"bones\" for the RigRenderer on '" + gameObject().name + "'");
            else
                bounds_ = rigRestBounds(*fileRig_);
        }
        return fileRig_.get();
    }
    const RigLibrary::Entry* e = RigLibrary::shared().of(animControllerOf(gameObject()));
    if (e && e->rig) bounds_ = e->restBounds;
    return e ? e->rig.get() : nullptr;
}

bool RigRenderer::currentPose(double now, std::vector<gfx::Affine>& bones) {
    const Rig* r = currentRig();
    if (!r) return false;
    AnimView v = animViewOf(gameObject());
    const std::string& name = v.stateName;
    const float time = v.clipTime;
    const int idx = v.state;
    const RigClip* clip = nullptr;
    if (v.controller && idx >= 0) {
        if (!rig.empty()) {
            // Holding the controller by shared_ptr keeps its address from being reused, so this
            // comparison can't mistake a new controller for the old one.
            if (clipsFrom_ != v.controller) {
                clipsFrom_ = v.controller;
                fileClips_ = RigLibrary::clipsFor(r, *v.controller);
            }
            if (static_cast<size_t>(idx) < fileClips_.size()) clip = &fileClips_[static_cast<size_t>(idx)];
        } else if (const RigLibrary::Entry* e = RigLibrary::shared().of(v.controller)) {
            if (static_cast<size_t>(idx) < e->clips.size()) clip = &e->clips[static_cast<size_t>(idx)];
        }
    }
    // With no state, or no clip at its index, clip is null and the poser shows the rest pose.
    poser_.pose(*r, clip, name, time, now, blendTime, bones);
    return true;
}

Bounds RigRenderer::localBounds() const { return bounds_; }

void registerRigRenderer() {
    auto b = registry().component<RigRenderer>("RigRenderer");
    rendererFields(b);
    b.field("rig", &RigRenderer::rig).field("blendTime", &RigRenderer::blendTime);
}

}  // namespace eng
