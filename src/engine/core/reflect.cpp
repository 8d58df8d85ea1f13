/*
 * Keeps one process-wide table of type entries, found by name or by C++ type, and runs registered
 * operations on components by name. Both maps point into the same heap entries held by the
 * registry. A call goes from the component to its entry, then to the named operation, then to the
 * stored function, which receives an untyped instance pointer. The helpers at the end do the
 * non-template part of value decoding.
 */
#include "engine/core/reflect.h"

#include <cmath>
#include <limits>

namespace eng {

Registry& registry() {
    static Registry r;
    return r;
}

const FieldInfo* TypeInfo::field(const std::string& n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}
const OpInfo* TypeInfo::op(const std::string& n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeInfo& Registry::slot(const std::string& name, std::type_index type) {
    auto it = byName_.find(name);
    if (it != byName_.end()) {
        // Registering twice (several engines in one test process) starts the entry afresh.
        TypeInfo* t = it->second;
        // The old type key must go while t->type still holds it. The entry is then reset in place,
        // so pointers to it stay valid.
        byType_.erase(t->type);
        *t = TypeInfo{};
        t->name = name;
        t->type = type;
        byType_[type] = t;
        return *t;
    }
    types_.push_back(std::make_unique<TypeInfo>());
    TypeInfo* t = types_.back().get();
    t->name = name;
    t->type = type;
    byName_[name] = t;
    byType_[type] = t;
    return *t;
}

const TypeInfo* Registry::find(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}
const TypeInfo* Registry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}
const TypeInfo* Registry::typeOf(const Component& c) const { return find(std::type_index(typeid(c))); }

bool callOperation(Component& c, const std::string& op, std::optional<int> arg) {
    const TypeInfo* t = c.typeInfo();
    if (!t) return false;
    const OpInfo* o = t->op(op);
    if (!o) return false;
    // The stored function casts this pointer straight back to its own type, so it must be the
    // address of that type's part, which multiple inheritance can place away from the Component
    // part.
    void* self = t->self ? t->self(&c) : static_cast<void*>(&c);
    o->call(self, arg.value_or(0));
    return true;
}

int callOnObject(GameObject& obj, const std::string& op, std::optional<int> arg) {
    int n = 0;
    // Copy: an operation may add components.
    std::vector<Component*> comps;
    for (auto& c : obj.components()) comps.push_back(c.get());
    std::weak_ptr<const int> life = obj.lifeToken();
    for (Component* c : comps) {
        // An operation may destroy the object, and its components with it, so an expired token
        // ends the loop.
        if (life.expired()) break;
        if (callOperation(*c, op, arg)) ++n;
    }
    return n;
}

namespace detail {
bool decodeFloats(const Json& j, float* out, int minCount, int maxCount, std::string& err) {
    if (!j.is_array() || static_cast<int>(j.size()) < minCount || static_cast<int>(j.size()) > maxCount) {
        err = "expected a list of " + std::to_string(minCount) +
              (maxCount != minCount ? " to " + std::to_string(maxCount) : std::string()) + " numbers";
        return false;
    }
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) {
            err = "expected a number at [" + std::to_string(i) + "]";
            return false;
        }
        const double d = j[i].get<double>();
        // Written as a negated <= so that NaN, which fails every ordering test, is rejected too.
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max()))) {
            err = "expected a finite number at [" + std::to_string(i) + "]";
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}
// "Arm/Hand#2" gives {"Arm/Hand", 2}. Without digits alone after the last '#', as in "Door#a" or
// "Door#", the whole text is the path and the index is 0.
std::pair<std::string, int> splitIndex(const std::string& ref) {
    auto hash = ref.rfind('#');
    if (hash == std::string::npos) return {ref, 0};
    std::string idx = ref.substr(hash + 1);
    if (idx.empty() || idx.find_first_not_of("0123456789") != std::string::npos) return {ref, 0};
    return {ref.substr(0, hash), std::stoi(idx)};
}
}  // namespace detail

}  // namespace eng
