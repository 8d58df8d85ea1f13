#pragma once
#include <memory>

namespace eng {

// Lifetime token shared by objects and components: expires when its owner is destroyed.
using LifeToken = std::shared_ptr<const int>;
using WeakLife = std::weak_ptr<const int>;

// A reference that reads as null once its target has been destroyed, so that a field
// holding another object never dangles.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) { reset(p); }
    void reset(T* p = nullptr) {
        ptr_ = p;
        life_ = p ? WeakLife(p->lifeToken()) : WeakLife();
    }
    T* get() const { return (ptr_ && !life_.expired()) ? ptr_ : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }

private:
    T* ptr_ = nullptr;
    WeakLife life_;
};

}  // namespace eng
