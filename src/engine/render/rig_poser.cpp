/*
 * Turns parsed rigs and animator state into bone transforms. RigLibrary keeps one parsed rig and
 * its clips per controller behind a mutex, and animViewOf reads which state and clip time an
 * object should show. RigPoser then samples the clip, blends from the last shown pose after a
 * state change, and hands the result to poseRig. Since it blends from stored poses, one RigPoser
 * must serve one drawn rig.
 */
#include "engine/render/rig_poser.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/core/log.h"

namespace eng {

// Takes the unposed transforms and encloses each bone's transformed box corners; a box turned by
// its bone needs all four, since two opposite ones could miss its extent. Bones with shape "none"
// are left out, bones hidden at rest still count, and a rig with nothing to enclose gets a default
// box 1 wide and 1.5 high.
Bounds rigRestBounds(const Rig& rig) {
    std::vector<BonePose> rest(rig.bones.size());
    std::vector<gfx::Affine> m;
    poseRig(rig, rest, m);
    bool any = false;
    Bounds b{};
    for (size_t i = 0; i < rig.bones.size(); ++i) {
        const RigBone& bone = rig.bones[i];
        if (bone.shape == "none") continue;
        Vec2 h = bone.size * 0.5f;
        std::vector<Vec2> corners = {bone.offset - h,
                                     bone.offset + h,
                                     {bone.offset.x - h.x, bone.offset.y + h.y},
                                     {bone.offset.x + h.x, bone.offset.y - h.y}};
        for (Vec2 p : bone.points) corners.push_back(p + bone.offset);
        for (Vec2 c : corners) {
            Vec2 w = m[i].apply(c);
            if (!any)
                b = {w, w};
            else
                b.encapsulate(w);
            any = true;
        }
    }
    return any ? b : Bounds{{-0.5f, 0}, {0.5f, 1.5f}};
}

RigLibrary& RigLibrary::shared() {
    static RigLibrary lib;
    return lib;
}

// Pushes one clip per state in order, so a state's index also finds its clip.
std::vector<RigClip> RigLibrary::clipsFor(const Rig* rig, const AnimatorController& c) {
    std::vector<RigClip> clips;
    for (size_t i = 0; i < c.states().size(); ++i) {
        std::vector<std::string> warnings;
        clips.push_back(
            RigClip::fromJson(rig, c.states()[i].pose, c.file(), "states[" + std::to_string(i) + "].pose", warnings));
        for (auto& w : warnings) log::warn(w);
    }
    return clips;
}

const RigLibrary::Entry* RigLibrary::of(const std::shared_ptr<const AnimatorController>& c) {
    if (!c) return nullptr;
    std::lock_guard lock(mutex_);
    auto it = slots_.find(c.get());
    // A freed controller's address may come back for another one: check the owner.
    if (it != slots_.end() && it->second.owner.lock() == c) return &it->second.entry;
    // Only slots whose controller is gone are dropped, so pointers handed out for living
    // controllers stay valid; the map can still grow past 256.
    if (slots_.size() > 256) {
        for (auto s = slots_.begin(); s != slots_.end();)
            s = s->second.owner.expired() ? slots_.erase(s) : std::next(s);
    }
    Slot slot;
    slot.owner = c;
    if (!c->rig().is_null()) {
        std::vector<std::string> warnings;
        slot.entry.rig = Rig::fromJson(c->rig(), c->file(), warnings);
        for (auto& w : warnings) log::warn(w);
        if (!slot.entry.rig) log::error(c->file() + ": rig: expected an object with \"bones\"");
        if (slot.entry.rig) slot.entry.restBounds = rigRestBounds(*slot.entry.rig);
    }
    // Runs even without a rig, because a pose may still move the whole object.
    slot.entry.clips = clipsFor(slot.entry.rig.get(), *c);
    auto& put = slots_[c.get()];
    put = std::move(slot);
    return &put.entry;
}

namespace {
// An animator that runs a controller (loading it the first time).
bool runs(Animator* a) { return a && a->enabled() && a->ensureController(); }
}  // namespace

std::shared_ptr<const AnimatorController> animControllerOf(const GameObject& o) {
    Animator* a = o.getComponentInParent<Animator>();
    return runs(a) ? a->controllerAsset() : nullptr;
}

AnimView animViewOf(const GameObject& o) {
    AnimView v;
    v.animator = o.getComponentInParent<Animator>();
    // A disabled animator leaves the view without a controller and with state -1.
    if (!runs(v.animator)) return v;
    v.controller = v.animator->controllerAsset();
    if (const AnimState* st = v.animator->currentState()) {
        v.stateName = st->name;
        v.state = v.controller ? v.controller->stateIndex(st->name) : -1;
        v.clipTime = v.animator->clipTime();
    }
    return v;
}

void RigPoser::pose(const Rig& rig, const RigClip* clip, const std::string& stateKey, float clipTime, double now,
                    float blendTime, std::vector<gfx::Affine>& out) {
    if (clip)
        clip->sample(rig, clipTime, target_);
    else
        RigClip{}.sample(rig, 0, target_);
    // A different rig has other bones, so the old pose is forgotten and the new rig appears
    // without a blend.
    if (&rig != shownRig_) {
        shownRig_ = &rig;
        shown_.clear();
        shownState_ = stateKey;
        blendStart_ = -1;
    }
    if (stateKey != shownState_) {
        // shown_ may itself be a half-finished blend, so an interrupted change continues without a
        // jump. With blendTime 0.1, a change at 10.0 seconds gives t = 0.4 at 10.04.
        from_ = shown_;
        blendStart_ = shown_.size() == target_.size() && blendTime > 0 ? now : -1;
        shownState_ = stateKey;
    }
    // A clock that went back (a new run) ends any blend.
    if (now < lastNow_) blendStart_ = -1;
    lastNow_ = now;
    if (blendStart_ >= 0 && now - blendStart_ < blendTime)
        blendPoses(from_, target_, static_cast<float>((now - blendStart_) / blendTime), shown_);
    else
        shown_ = target_;
    poseRig(rig, shown_, out);
}

}  // namespace eng
