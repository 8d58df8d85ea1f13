#pragma once
#include "engine/core/object.h"

namespace eng {

// The object's first component that is a T: GameObject::getComponent, whose casts are remembered
// per component type (componentAs).
template <class T>
T* firstComponent(const GameObject& o) {
    return o.getComponent<T>();
}

}  // namespace eng
