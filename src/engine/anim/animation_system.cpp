#include "engine/anim/animation_system.h"

#include <algorithm>

#include "engine/anim/animator_controller.h"
#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

namespace eng {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}

std::shared_ptr<const AnimatorController> AnimationSystem::controller(const std::string& path) {
    // Held while one is made, so that a controller is made once whichever thread asks first.
    std::lock_guard lock(cacheMutex_);
    if (auto it = cache_.find(path); it != cache_.end()) return it->second;
    std::shared_ptr<const AnimatorController> c;
    // Resources logs a missing or unparsable file itself.
    if (auto asset = engine_.resources().load(path)) {
        std::string err;
        c = AnimatorController::fromJson(asset->json, path, asset->file.string(), err);
        if (!c) log::error("animation controller " + err);
    }
    cache_[path] = c;
    return c;
}

void AnimationSystem::clearCache() {
    std::lock_guard lock(cacheMutex_);
    cache_.clear();
}

void AnimationSystem::animate(float dt) {
    // Events may enable and disable animators: new ones go to the end and wait for the next
    // frame, disabled ones leave a null slot.
    const size_t n = active_.size();
    for (size_t i = 0; i < n; ++i)
        if (Animator* a = active_[i]) a->advance(dt);
    size_t w = 0;
    for (size_t i = 0; i < active_.size(); ++i) {
        if (!active_[i]) continue;
        active_[i]->slot_ = static_cast<int>(w);
        active_[w++] = active_[i];
    }
    active_.resize(w);
}

int AnimationSystem::activeCount() const {
    return static_cast<int>(std::count_if(active_.begin(), active_.end(), [](Animator* a) { return a != nullptr; }));
}

void AnimationSystem::animatorEnabled(Animator& a) {
    if (a.slot_ >= 0 && a.slot_ < static_cast<int>(active_.size()) && active_[static_cast<size_t>(a.slot_)] == &a)
        return;
    a.slot_ = static_cast<int>(active_.size());
    active_.push_back(&a);
}

void AnimationSystem::animatorDisabled(Animator& a) {
    if (a.slot_ >= 0 && a.slot_ < static_cast<int>(active_.size()) && active_[static_cast<size_t>(a.slot_)] == &a)
        active_[static_cast<size_t>(a.slot_)] = nullptr;
    a.slot_ = -1;
}

AnimationSystem& installAnimation(Engine& engine) {
    registry()
        .component<Animator>("Animator")
        .field("controller", &Animator::controller)
        .field("speed", &Animator::speed);
    return *static_cast<AnimationSystem*>(engine.addModule(std::make_unique<AnimationSystem>(engine)));
}

}  // namespace eng
