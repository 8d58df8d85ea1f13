#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/bounds.h"
#include "engine/render/rig.h"

namespace eng {

class AnimatorController;
class Animator;
class GameObject;

// Rigs and clips parsed from animation controllers, once per controller for every object that
// shares it. Problems are logged once, naming the controller file.
class RigLibrary {
public:
    struct Entry {
        std::shared_ptr<const Rig> rig;  ///< null when the controller has none
        std::vector<RigClip> clips;      ///< by state index
        Bounds restBounds;               ///< the rig's rest-pose extent (rigRestBounds)
    };
    static RigLibrary& shared();
    /// nullptr for a null controller. Safe on any thread (rigs are made while a scene loads); an
    /// entry stays put while its controller lives.
    const Entry* of(const std::shared_ptr<const AnimatorController>& c);
    /// Clips of the controller's states parsed against another rig (a RigRenderer's own file).
    static std::vector<RigClip> clipsFor(const Rig* rig, const AnimatorController& c);

private:
    struct Slot {
        std::weak_ptr<const AnimatorController> owner;
        Entry entry;
    };
    std::mutex mutex_;
    std::unordered_map<const AnimatorController*, Slot> slots_;
};

// Rest-pose extent of a rig in its object's space.
Bounds rigRestBounds(const Rig& rig);

// What the nearest animator above an object shows: its controller, the state and the clip time.
struct AnimView {
    Animator* animator = nullptr;
    std::shared_ptr<const AnimatorController> controller;
    int state = -1;  ///< index into the controller's states, -1 without one
    std::string stateName;
    float clipTime = 0;
};
AnimView animViewOf(const GameObject& o);
/// Only the controller of that animator (what chooses the rig), without the state's name and time.
std::shared_ptr<const AnimatorController> animControllerOf(const GameObject& o);

// The blend state of one drawn rig: a new state eases in from the pose last shown.
class RigPoser {
public:
    /// Bone transforms (bone space to object space) for `clip` (null: rest) at clipTime; stateKey
    /// tells state changes apart; now is game time.
    void pose(const Rig& rig, const RigClip* clip, const std::string& stateKey, float clipTime, double now,
              float blendTime, std::vector<gfx::Affine>& out);
    bool hidden(int i) const {
        return i >= 0 && static_cast<size_t>(i) < shown_.size() && shown_[static_cast<size_t>(i)].hidden;
    }

private:
    std::vector<BonePose> shown_, from_, target_;
    std::string shownState_;
    const Rig* shownRig_ = nullptr;
    double blendStart_ = -1;
    double lastNow_ = -1;
};

}  // namespace eng
