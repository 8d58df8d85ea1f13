/*
 * Turns members and methods of C++ types into named, type-erased entries, and decodes JSON into
 * those members. TypeBuilder stores a lambda per field that calls decodeValue for the member's
 * static type; decodeValue in turn looks up registered records and runs their field lambdas, so
 * nested records and lists decode by recursion. References to objects and components are not
 * resolved on the spot: they are handed to the FieldContext as callbacks that write into the field
 * later. A record type must therefore be registered before a value of it is decoded, and decoded
 * storage must stay in place until those callbacks have run.
 */
#pragma once
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

// Registers a type's content fields. Unlike reflect_fwd.h this needs the whole JSON parser.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}
    // The lambda keeps only the member pointer and recovers the instance by static_cast from
    // void*, so self must be the address of a T, not of one of its bases. V selects the
    // decodeValue branch at compile time.
    template <class V>
    TypeBuilder& field(const std::string& name, V T::*member) {
        info_.fields.push_back({name, [member](void* self, const Json& j, FieldContext& ctx, std::string& err) {
                                    return decodeValue(j, static_cast<T*>(self)->*member, ctx, err);
                                }});
        return *this;
    }
    TypeBuilder& op(const std::string& name, void (T::*fn)()) {
        info_.ops.push_back({name, false, [fn](void* self, int) { (static_cast<T*>(self)->*fn)(); }});
        return *this;
    }
    // The flag stored beside the name is true only for this overload, whose method receives the
    // int; the other two accept the argument and drop it.
    TypeBuilder& op(const std::string& name, void (T::*fn)(int)) {
        info_.ops.push_back({name, true, [fn](void* self, int a) { (static_cast<T*>(self)->*fn)(a); }});
        return *this;
    }
    /// Static operations and anything else: a plain function of the instance.
    TypeBuilder& op(const std::string& name, std::function<void(T&)> fn) {
        info_.ops.push_back({name, false, [fn](void* self, int) { fn(*static_cast<T*>(self)); }});
        return *this;
    }

private:
    TypeInfo& info_;
};

// ---- value decoding -------------------------------------------------------

namespace detail {
template <class T>
struct IsVector : std::false_type {};
template <class U, class A>
struct IsVector<std::vector<U, A>> : std::true_type {
    using Elem = U;
};
template <class T>
struct IsRef : std::false_type {};
template <class U>
struct IsRef<Ref<U>> : std::true_type {
    using Target = U;
};

bool decodeFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err);
// Splits "path#n" into the path and the index of the component among those of its type.
std::pair<std::string, int> splitIndex(const std::string& ref);

// The index counts components that are a U, derived types included, in the order they were added
// to the object: "Door#1" picks the second. An index past the end returns false and leaves out
// untouched. For a GameObject target the index is ignored.
template <class U>
bool assignTarget(GameObject* o, int index, U*& out) {
    if constexpr (std::is_same_v<U, GameObject>) {
        out = o;
        return true;
    } else {
        auto all = o->getComponents<U>();
        if (index < 0 || index >= static_cast<int>(all.size())) return false;
        out = all[static_cast<size_t>(index)];
        return true;
    }
}
}  // namespace detail

// Returns false with the reason in err when the JSON does not fit T. A failed scalar, string,
// vector or colour leaves out as it was, while a failed list or record may already be partly
// filled.
template <class T>
bool decodeValue(const Json& j, T& out, FieldContext& ctx, std::string& err) {
    // bool also counts as an integral type, so it has to be tested before the integer branch.
    if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) {
            err = "expected true or false";
            return false;
        }
        out = j.get<bool>();
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        // A number written as 3.0 is stored as floating point and is refused here, even though its
        // value is whole.
        if (!j.is_number_integer()) {
            err = "expected an integer";
            return false;
        }
        auto v = j.get<long long>();
        // The range is checked at full width before narrowing: 300 for an 8-bit unsigned field is
        // an error instead of wrapping to 44.
        if (v < static_cast<long long>(std::numeric_limits<T>::min()) ||
            v > static_cast<long long>(std::numeric_limits<T>::max())) {
            err = "integer out of range";
            return false;
        }
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) {
            err = "expected a number";
            return false;
        }
        // Content is read as double; a value a float cannot hold would become infinity.
        const double d = j.get<double>();
        // The negated comparison also turns away NaN.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            err = "expected a finite number";
            return false;
        }
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) {
            err = "expected a string";
            return false;
        }
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        float v[2] = {0, 0};
        if (!detail::decodeFloats(j, v, 2, 2, err)) return false;
        out = {v[0], v[1]};
        return true;
    } else if constexpr (std::is_same_v<T, Vec3>) {
        // The defaults fill what the list omits: [4, 5] decodes to (4, 5, 0).
        float v[3] = {0, 0, 0};
        if (!detail::decodeFloats(j, v, 2, 3, err)) return false;
        out = {v[0], v[1], v[2]};
        return true;
    } else if constexpr (std::is_same_v<T, Color>) {
        // With three numbers the fourth component stays 1.
        float v[4] = {1, 1, 1, 1};
        if (!detail::decodeFloats(j, v, 3, 4, err)) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    } else if constexpr (std::is_pointer_v<T>) {
        using U = std::remove_pointer_t<T>;
        static_assert(std::is_same_v<U, GameObject> || std::is_base_of_v<Component, U>,
                      "pointer fields must point to an object or a component");
        // Cleared first, so a null value, a bad value or a target that is never found leaves
        // nullptr and not an old pointer.
        out = nullptr;
        if (j.is_null()) return true;
        if (!j.is_string()) {
            err = "expected a reference path";
            return false;
        }
        auto [path, index] = detail::splitIndex(j.get<std::string>());
        // The callback writes through the address of the field itself, so the object holding it
        // must not move or die before the callback runs.
        T* slot = &out;
        int idx = index;
        ctx.deferObject(path, [slot, idx](GameObject* o) { return detail::assignTarget(o, idx, *slot); });
        return true;
    } else if constexpr (detail::IsRef<T>::value) {
        using U = typename detail::IsRef<T>::Target;
        out.reset();
        if (j.is_null()) return true;
        if (!j.is_string()) {
            err = "expected a reference path";
            return false;
        }
        auto [path, index] = detail::splitIndex(j.get<std::string>());
        T* slot = &out;
        int idx = index;
        ctx.deferObject(path, [slot, idx](GameObject* o) {
            // assignTarget fills a plain pointer, and reset then takes the target's life token
            // along with it, which is what lets the Ref read as null after the target is
            // destroyed.
            U* p = nullptr;
            if (!detail::assignTarget(o, idx, p)) return false;
            slot->reset(p);
            return true;
        });
        return true;
    } else if constexpr (detail::IsVector<T>::value) {
        if (!j.is_array()) {
            err = "expected a list";
            return false;
        }
        out.clear();
        // Sized once, before any element is decoded: a reference element hands out its own address
        // to a callback, and growing the list one by one would move earlier elements and leave
        // those addresses dangling.
        out.resize(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            std::string e;
            if (!decodeValue(j[i], out[i], ctx, e)) {
                // Built by appending: GCC 12 warns falsely (-Wrestrict) on the chained form.
                err.assign(1, '[');
                err.append(std::to_string(i)).append("]: ").append(e);
                return false;
            }
        }
        return true;
    } else {
        // The lookup uses the static type T, so a record is found only if T itself was registered.
        const TypeInfo* rec = registry().find(std::type_index(typeid(T)));
        if (!rec) {
            err = "type has no registered record";
            return false;
        }
        if (!j.is_object()) {
            err = "expected an object of " + rec->name;
            return false;
        }
        // Walks the keys present in the JSON, so a member that is not mentioned keeps its current
        // value, while a misspelt key is an error and not silently ignored.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const FieldInfo* f = rec->field(it.key());
            if (!f) {
                err = "unknown field '" + it.key() + "' of " + rec->name;
                return false;
            }
            // Each level puts its own key or index in front, so a nested failure reads as a path,
            // such as "points: [2]: expected a number".
            std::string e;
            if (!f->set(&out, it.value(), ctx, e)) {
                err = it.key() + ": " + e;
                return false;
            }
        }
        return true;
    }
}

}  // namespace eng
