#pragma once
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/object.h"

namespace eng {

namespace type_test {

// Answers learnt per dynamic type: a fixed open-addressed table keyed by the type's identity, the
// answer in the low bit of the entry (type records are aligned). Fixed, so a thread's table needs
// no set-up: past half full, further types are not remembered and are asked by a cast each time.
class Answers {
public:
    /// 1: yes, 0: no, -1: not known.
    int find(const std::type_info* type) const {
        const auto key = reinterpret_cast<std::uintptr_t>(type);
        for (size_t i = slotOf(key);; i = (i + 1) & (kSlots - 1)) {
            const std::uintptr_t e = slots_[i];
            if ((e & ~std::uintptr_t{1}) == key) return static_cast<int>(e & 1);
            if (!e) return -1;
        }
    }
    void add(const std::type_info* type, bool yes) {
        if (used_ >= kSlots / 2) return;
        const auto key = reinterpret_cast<std::uintptr_t>(type);
        size_t i = slotOf(key);
        while (slots_[i]) i = (i + 1) & (kSlots - 1);
        slots_[i] = key | (yes ? 1 : 0);
        ++used_;
    }

private:
    static constexpr size_t kSlots = 256;
    static_assert(alignof(std::type_info) >= 2, "the answer's bit needs an aligned key");
    static size_t slotOf(std::uintptr_t key) { return static_cast<size_t>((key >> 3) ^ (key >> 11)) & (kSlots - 1); }
    std::uintptr_t slots_[kSlots] = {};
    size_t used_ = 0;
};

}  // namespace type_test

// The component as a T, or nullptr; the same answer as a dynamic_cast. Whether a component type
// is a T is learnt once per type (on each thread): the drawing walks every object of the scene
// each picture, and a cast that misses walks the type's bases comparing their names, which was
// most of that walk's time.
template <class T>
T* componentAs(Component* c) {
    static_assert(std::is_base_of_v<Component, T>);
    if (!c) return nullptr;
    constinit thread_local type_test::Answers answers;
    const std::type_info* type = &typeid(*c);
    int known = answers.find(type);
    if (known < 0) {
        known = dynamic_cast<T*>(c) ? 1 : 0;
        answers.add(type, known == 1);
    }
    return known ? static_cast<T*>(c) : nullptr;
}

template <class T>
const T* componentAs(const Component* c) {
    return componentAs<T>(const_cast<Component*>(c));
}

// The object's first component that is a T (what GameObject::getComponent gives), by componentAs.
template <class T>
T* firstComponent(const GameObject& o) {
    for (auto& c : o.components())
        if (T* t = componentAs<T>(c.get())) return t;
    return nullptr;
}

}  // namespace eng
