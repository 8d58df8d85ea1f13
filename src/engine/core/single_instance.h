#pragma once
#include "engine/core/engine.h"

namespace eng {

// Long-lived components keep the first live instance: a later copy (the next scene's file
// carries one too) destroys its own object at once. Call from onCreate; true when `self`
// became the instance, which then survives scene changes.
template <class T>
bool keepFirstInstance(T*& instance, T* self) {
    if (instance && instance != self) {
        self->engine().destroy(&self->gameObject());
        return false;
    }
    instance = self;
    self->gameObject().markSurvivesSceneChange();
    return true;
}

}  // namespace eng
