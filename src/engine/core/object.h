#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

namespace eng {

class Engine;
class GameObject;
class Component;
class Collider;
class TreeBuilder;
struct TypeInfo;

// What a contact notice tells a component about the touch.
struct Contact {
    GameObject* other = nullptr;  ///< the other object
    Collider* otherCollider = nullptr;
    Collider* collider = nullptr;  ///< this object's collider
    Vec2 point;                    ///< a world point of the touch (first manifold point)
    Vec2 normal;                   ///< from this object toward the other
    Vec2 relativeVelocity;         ///< other's velocity minus this one's, after the step
    /// Other's velocity minus this one's as the touch began, before the step resolved it: how
    /// hard they met. Begin and stay notices only.
    Vec2 approachVelocity;
    /// How fast the two were closing along the normal as the touch began (0 when parting).
    float impactSpeed() const { return std::max(0.0f, -dot(approachVelocity, normal)); }
};

// Hooks a component's class overrides, as bits: the physics module sends a contact notice (and
// works out its touch) only where some component would hear it, and the view test looks only
// at objects that hear leaving the view.
enum ComponentHooks : std::uint8_t {
    kContactBegin = 1,
    kContactStay = 2,
    kContactEnd = 4,
    kOverlapBegin = 8,
    kLeftView = 16,
    kAllHooks = 31,
};
template <class T>
constexpr std::uint8_t hooksOf();
/// dynamic_cast<T*>(c), remembered per concrete type (below).
template <class T>
T* componentAs(Component* c);

// Position (x, y and depth), rotation in degrees about the axis out of the scene plane,
// and scale, each local to the parent; world values compose the parents'.
class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    Vec3 localPosition() const { return localPos_; }
    void setLocalPosition(Vec3 p) { localPos_ = p; }
    float localRotation() const { return localRot_; }
    void setLocalRotation(float deg) { localRot_ = deg; }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDeg);
    Vec3 lossyScale() const;
    /// Moves by a world-space offset.
    void translate(Vec3 worldDelta) { setPosition(position() + worldDelta); }

    Vec2 transformPoint(Vec2 local) const;         ///< local point to world
    Vec2 inverseTransformPoint(Vec2 world) const;  ///< world point to local
    Vec2 transformDirection(Vec2 localDir) const;  ///< rotation only
    Vec2 up() const { return transformDirection({0, 1}); }
    Vec2 right() const { return transformDirection({1, 0}); }

    GameObject& gameObject() const { return owner_; }

private:
    GameObject& owner_;
    Vec3 localPos_{};
    float localRot_ = 0;
    Vec3 localScale_{1, 1, 1};
};

class GameObject {
public:
    explicit GameObject(std::string name = "GameObject");
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  ///< physics layer 0..31

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    /// Runs activation or deactivation hooks over the part of the subtree that changes.
    void setActive(bool active);

    GameObject* parent() const { return parent_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    /// Bounds-checked: nullptr outside 0..childCount()-1.
    GameObject* child(int index) const;
    const std::vector<std::unique_ptr<GameObject>>& children() const { return children_; }
    /// Room for `n` more children, for a caller about to add many.
    void reserveChildren(size_t n) { children_.reserve(children_.size() + n); }
    int siblingIndex() const;
    /// Moves this object under newParent (nullptr: the scene root), keeping its world pose.
    void setParent(GameObject* newParent, bool keepWorldPose = true);
    /// Descendant by a path of names "A/B/C"; "" or "." is this object.
    GameObject* find(std::string_view path) const;

    template <class T, class... Args>
    T* addComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        c->hooks_ = hooksOf<T>();
        T* raw = c.get();
        addComponent(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    template <class T>
    T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        return out;
    }
    /// Depth first, this object first; inactive objects only when asked.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        collectInChildren<T>(out, includeInactive);
        return out;
    }
    /// The same, appended to `out`: a caller that asks often keeps one list.
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        collectInChildren<T>(out, includeInactive);
    }
    template <class T>
    T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    /// By registered type name.
    Component* getComponent(std::string_view typeName) const;

    bool compareTag(std::string_view t) const { return tag == t; }
    /// Marked objects survive scene changes (roots only; a child is moved to the root first).
    void markSurvivesSceneChange();
    bool survivesSceneChange() const { return survives_; }
    bool isDestroyPending() const { return destroyPending_; }

    Engine* engine() const { return engine_; }
    const LifeToken& lifeToken() const { return life_; }

    /// Visit every object of the subtree, this first.
    template <class F>
    void forEachInSubtree(F&& f) {
        f(*this);
        for (size_t i = 0; i < children_.size(); ++i) children_[i]->forEachInSubtree(f);
    }

private:
    friend class Engine;
    friend class Component;
    friend class TreeBuilder;
    template <class T>
    void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : components_)
            if (auto* t = componentAs<T>(c.get())) out.push_back(t);
        for (auto& ch : children_) ch->collectInChildren<T>(out, includeInactive);
    }

    Transform transform_{*this};
    bool activeSelf_ = true;
    bool survives_ = false;
    bool destroyPending_ = false;
    bool attached_ = false;  ///< in a live scene: hooks run
    GameObject* parent_ = nullptr;
    Engine* engine_ = nullptr;
    std::vector<std::unique_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    LifeToken life_ = std::make_shared<const int>(0);
};

// Base of every behaviour. The engine calls the hooks; game components override them.
class Component {
public:
    Component() = default;
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *object_; }
    Transform& transform() const { return object_->transform(); }
    Engine& engine() const;
    const LifeToken& lifeToken() const { return life_; }
    const TypeInfo* typeInfo() const;  ///< from the reflection registry; nullptr if unregistered

    bool enabled() const { return enabled_; }
    void setEnabled(bool e);
    /// Enabled, and its object active in the hierarchy.
    bool isActiveAndEnabled() const;

    /// Calls this component's registered operation `op` after `delay` seconds of game time.
    void invoke(const std::string& op, float delay);
    void cancelInvoke(const std::string& op = "");
    bool isInvoking(const std::string& op) const;
    /// Runs the routine at once up to its first wait.
    void startRoutine(Routine r);
    void stopAllRoutines();

    template <class T>
    T* getComponent() const {
        return object_->getComponent<T>();
    }
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const {
        return object_->getComponentInChildren<T>(includeInactive);
    }
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
        return object_->getComponentsInChildren<T>(includeInactive);
    }

    /// Which of the hooks above its class overrides (kAllHooks when it was made without its type
    /// being known).
    std::uint8_t hooks() const { return hooks_; }

    /// Off the main thread, on an object built ahead of its scene (while a loading panel shows)
    /// and not yet attached: fills the shared caches this component will read once it runs, or
    /// its own private members with what its start would otherwise work out. It may read its own
    /// tree; it changes nothing in it that others see (no component added: that is counted in the
    /// engine) and touches only caches guarded for threads. Its start must check that what it
    /// worked out from still stands.
    virtual void prepare() {}

    /// Hooks, in the engine's order.
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onStart() {}
    /// The default marks the component as needing no tick, so the loop skips it afterwards.
    virtual void onUpdate() { wantsUpdate_ = false; }
    virtual void onDisable() {}
    virtual void onDestroy() {}
    virtual void onContactBegin(const Contact&) {}
    virtual void onContactStay(const Contact&) {}
    virtual void onContactEnd(const Contact&) {}
    virtual void onOverlapBegin(Collider& /*other*/) {}
    virtual void onLeftView() {}
    virtual void onAppPause(bool /*paused*/) {}
    virtual void onAppFocus(bool /*focused*/) {}
    virtual void onAppQuit() {}

private:
    friend class Engine;
    friend class GameObject;
    friend class TreeBuilder;
    friend class Registry;
    GameObject* object_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool enabledHookRan_ = false;  ///< onEnable ran without a matching onDisable
    bool started_ = false;
    bool wantsUpdate_ = true;
    bool destroyed_ = false;
    int tickIndex_ = -1;
    int routineCount_ = 0;
    mutable const TypeInfo* type_ = nullptr;
    std::uint8_t hooks_ = kAllHooks;
    LifeToken life_ = std::make_shared<const int>(0);
};

namespace detail {
// Whether T (or a class between it and Component) declares the hook: then &T::hook is a member
// of that class, not of Component. A hook made private or overloaded there cannot be named
// here, which also means it was declared again.
#define PINFOLD_OVERRIDES(hook, ...)                                                      \
    template <class T>                                                                    \
    constexpr bool overrides_##hook() {                                                   \
        if constexpr (requires { &T::hook; })                                             \
            return !std::is_same_v<decltype(&T::hook), void (Component::*)(__VA_ARGS__)>; \
        else                                                                              \
            return true;                                                                  \
    }
PINFOLD_OVERRIDES(onContactBegin, const Contact&)
PINFOLD_OVERRIDES(onContactStay, const Contact&)
PINFOLD_OVERRIDES(onContactEnd, const Contact&)
PINFOLD_OVERRIDES(onOverlapBegin, Collider&)
PINFOLD_OVERRIDES(onLeftView)
#undef PINFOLD_OVERRIDES
}  // namespace detail

namespace detail {
// What componentAs remembers, per thread: for a (wanted type, concrete type) pair, whether the
// concrete type is one and where that part sits in it. Direct-mapped: a pair that collides with
// another only costs a cast.
struct SeenCast {
    const void* wanted = nullptr;
    const std::type_info* type = nullptr;
    std::ptrdiff_t offset = 0;  ///< of the wanted part from the Component part; kNotOne if none
};
constexpr std::ptrdiff_t kNotOne = PTRDIFF_MIN;
constexpr size_t kSeenCasts = 512;
inline SeenCast& seenCast(const void* wanted, const std::type_info* type) {
    thread_local std::array<SeenCast, kSeenCasts> seen{};
    const auto key = reinterpret_cast<std::uintptr_t>(wanted) ^ (reinterpret_cast<std::uintptr_t>(type) >> 4);
    return seen[(key * 0x9E3779B97F4A7C15ull) >> (64 - 9)];
}
template <class T>
inline constexpr char kWanted = 0;  ///< one address per wanted type
}  // namespace detail

// A search for one kind of component casts every component it passes, most of them of other
// kinds, and a cast that fails walks the whole class tree. The answer is the same for every
// component of one concrete type, so it is remembered.
template <class T>
T* componentAs(Component* c) {
    if (!c) return nullptr;
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        static_assert(detail::kSeenCasts == size_t{1} << 9);
        const std::type_info* type = &typeid(*c);
        detail::SeenCast& s = detail::seenCast(&detail::kWanted<T>, type);
        if (s.wanted == &detail::kWanted<T> && s.type == type)
            return s.offset == detail::kNotOne ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
        T* t = dynamic_cast<T*>(c);
        s = {&detail::kWanted<T>, type, t ? reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c) : detail::kNotOne};
        return t;
    }
}

template <class T>
constexpr std::uint8_t hooksOf() {
    return static_cast<std::uint8_t>((detail::overrides_onContactBegin<T>() ? kContactBegin : 0) |
                                     (detail::overrides_onContactStay<T>() ? kContactStay : 0) |
                                     (detail::overrides_onContactEnd<T>() ? kContactEnd : 0) |
                                     (detail::overrides_onOverlapBegin<T>() ? kOverlapBegin : 0) |
                                     (detail::overrides_onLeftView<T>() ? kLeftView : 0));
}

}  // namespace eng
