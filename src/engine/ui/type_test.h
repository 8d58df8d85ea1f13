#pragma once
#include <cstdint>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/object.h"

namespace eng {

namespace type_test {

// Answers learnt per dynamic type: a small open-addressed table keyed by the type's identity.
class Answers {
public:
    /// 1: yes, 0: no, -1: not asked yet.
    int find(const std::type_info* type) const {
        if (slots_.empty()) return -1;
        const size_t mask = slots_.size() - 1;
        for (size_t i = slotOf(type) & mask;; i = (i + 1) & mask) {
            if (slots_[i].type == type) return slots_[i].yes ? 1 : 0;
            if (!slots_[i].type) return -1;
        }
    }
    void add(const std::type_info* type, bool yes) {
        if ((used_ + 1) * 2 > slots_.size()) {
            std::vector<Slot> old = std::move(slots_);
            slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
            used_ = 0;
            for (const Slot& s : old)
                if (s.type) put(s.type, s.yes);
        }
        put(type, yes);
    }

private:
    struct Slot {
        const std::type_info* type = nullptr;
        bool yes = false;
    };
    static size_t slotOf(const std::type_info* type) {
        const auto v = reinterpret_cast<std::uintptr_t>(type);
        return static_cast<size_t>((v >> 4) ^ (v >> 12));
    }
    void put(const std::type_info* type, bool yes) {
        const size_t mask = slots_.size() - 1;
        size_t i = slotOf(type) & mask;
        while (slots_[i].type) i = (i + 1) & mask;
        slots_[i] = {type, yes};
        ++used_;
    }
    std::vector<Slot> slots_;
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
    thread_local type_test::Answers answers;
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
