#include "engine/render/rig_renderer.h"

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace eng {

namespace {
Animator* animatorOf(const GameObject& o) { return o.getComponentInParent<Animator>(); }

Bounds restBounds(const Rig& rig) {
    std::vector<BonePose> rest(rig.bones.size());
    std::vector<gfx::Affine> m;
    poseRig(rig, rest, m);
    bool any = false;
    Bounds b{};
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& bone = rig.bones[i];
        if (bone.shape == "none") continue;
        Vec2 h = bone.size * 0.5f;
        std::vector<Vec2> corners = {bone.offset - h, bone.offset + h, {bone.offset.x - h.x, bone.offset.y + h.y},
                                     {bone.offset.x + h.x, bone.offset.y - h.y}};
        for (Vec2 p : bone.points) corners.push_back(p);
        for (Vec2 c : corners) {
            Vec2 w = m[i].apply(c);
            if (!any) b = {w, w};
            else b.encapsulate(w);
            any = true;
        }
    }
    return any ? b : Bounds{{-0.5f, 0}, {0.5f, 1.5f}};
}
}  // namespace

void RigRenderer::onStart() { ensureRig(); }

bool RigRenderer::ensureRig() {
    std::shared_ptr<const AnimatorController> ctrl;
    Animator* anim = animatorOf(gameObject());
    if (anim && anim->ensureController()) ctrl = anim->controllerAsset();
    if (!rig.empty()) {
        if (failed_ && loadedPath_ == rig) return false;
        if (!rig_ || loadedPath_ != rig) {
            loadedPath_ = rig;
            clips_.clear();
            auto asset = engine().resources().load(rig);
            std::vector<std::string> warnings;
            rig_ = asset && asset->json.is_object() && asset->json.contains("rig") ? Rig::fromJson(asset->json["rig"], warnings)
                                                                                 : nullptr;
            for (auto& w : warnings) log::warn(rig + ": " + w);
            failed_ = !rig_;
            if (failed_) {
                log::error(rig + ": no \"rig\" with \"bones\" for the RigRenderer on '" + gameObject().name + "'");
                return false;
            }
            bounds_ = restBounds(*rig_);
        }
        if (ctrl != rigFrom_) {
            rigFrom_ = ctrl;
            clips_.clear();
        }
        return true;
    }
    if (!ctrl) return rig_ != nullptr;
    if (ctrl != rigFrom_) {
        rigFrom_ = ctrl;
        clips_.clear();
        std::vector<std::string> warnings;
        rig_ = ctrl->rig().is_null() ? nullptr : Rig::fromJson(ctrl->rig(), warnings);
        for (auto& w : warnings) log::warn(ctrl->path() + ": " + w);
        if (!rig_) log::error(ctrl->path() + ": no \"rig\" with \"bones\" for the RigRenderer on '" + gameObject().name + "'");
        else bounds_ = restBounds(*rig_);
        shown_.clear();
        shownState_.clear();
    }
    return rig_ != nullptr;
}

const Rig* RigRenderer::currentRig() { return ensureRig() ? rig_.get() : nullptr; }

const RigClip* RigRenderer::clipFor(const std::string& stateName) {
    for (auto& [name, clip] : clips_)
        if (name == stateName) return &clip;
    if (!rigFrom_ || !rig_) return nullptr;
    int idx = rigFrom_->stateIndex(stateName);
    if (idx < 0) return nullptr;
    std::vector<std::string> warnings;
    RigClip clip = RigClip::fromJson(*rig_, rigFrom_->states()[static_cast<size_t>(idx)].pose, warnings);
    for (auto& w : warnings) log::warn(rigFrom_->path() + ": state " + stateName + ": " + w);
    clips_.emplace_back(stateName, std::move(clip));
    return &clips_.back().second;
}

bool RigRenderer::currentPose(double now, std::vector<gfx::Affine>& bones) {
    if (!ensureRig()) return false;
    std::string name;
    float time = 0;
    Animator* anim = animatorOf(gameObject());
    const AnimState* st = anim ? anim->currentState() : nullptr;
    if (st && (state.empty() || rigFrom_->stateIndex(st->name) >= 0)) {
        name = st->name;
        time = anim->clipTime();
    } else if (!state.empty()) {
        name = state;
        // Without an animator the pose runs on game time, looping its clip.
        float len = 0;
        if (rigFrom_) {
            int idx = rigFrom_->stateIndex(state);
            if (idx >= 0) len = rigFrom_->states()[static_cast<size_t>(idx)].length;
        }
        time = len > 0 ? static_cast<float>(std::fmod(now, static_cast<double>(len))) : 0.0f;
    }
    const RigClip* clip = name.empty() ? nullptr : clipFor(name);
    if (clip) clip->sample(*rig_, time, target_);
    else RigClip{}.sample(*rig_, 0, target_);

    if (name != shownState_) {
        from_ = shown_;
        blendStart_ = shown_.size() == target_.size() && blendTime > 0 ? now : -1;
        shownState_ = name;
    }
    // A clock that went back (a new run) ends any blend.
    if (now < lastNow_) blendStart_ = -1;
    lastNow_ = now;
    if (blendStart_ >= 0 && now - blendStart_ < blendTime)
        blendPoses(from_, target_, static_cast<float>((now - blendStart_) / blendTime), shown_);
    else
        shown_ = target_;
    poseRig(*rig_, shown_, bones);
    return true;
}

Bounds RigRenderer::localBounds() const { return bounds_; }

void registerRigRenderer() {
    auto b = registry().component<RigRenderer>("RigRenderer");
    rendererFields(b);
    b.field("rig", &RigRenderer::rig).field("blendTime", &RigRenderer::blendTime).field("state", &RigRenderer::state);
}

}  // namespace eng
