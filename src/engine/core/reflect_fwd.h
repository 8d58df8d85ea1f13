#pragma once
// The registry of content types without the JSON parser: what most files need to see a
// component's type. Registering fields and decoding values is engine/core/reflect.h.
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace eng {

using Json = nlohmann::json;

// What field decoding needs from the loader: references are recorded here and
// resolved after the whole object tree of the file has been built.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// assign returns false when the object found does not fit (e.g. lacks the component).
    virtual void deferObject(const std::string& path, std::function<bool(GameObject*)> assign) = 0;
};

struct FieldInfo {
    std::string name;
    /// Decodes j into the field of the object at `self`; false with a message in err.
    std::function<bool(void* self, const Json& j, FieldContext& ctx, std::string& err)> set;
};

struct OpInfo {
    std::string name;
    bool takesInt = false;
    std::function<void(void* self, int arg)> call;
};

// A registered component or nested record type.
struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> make;  ///< empty for records
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    const FieldInfo* field(const std::string& n) const;
    const OpInfo* op(const std::string& n) const;
    /// Adjusts a Component* to the registered class (they may differ under multiple inheritance).
    std::function<void*(Component*)> self;
};

class Registry;
Registry& registry();

// Defined in engine/core/reflect.h, which registering a type's fields needs.
template <class T>
class TypeBuilder;
// Decodes one content value into a field; types with their own format specialise it. Calling
// it needs its definition from engine/core/reflect.h (the linker says so otherwise).
template <class T>
bool decodeValue(const Json& j, T& out, FieldContext& ctx, std::string& err);

class Registry {
public:
    /// Registers (or re-registers) component type T under `name`.
    template <class T>
    TypeBuilder<T> component(const std::string& name) {
        static_assert(std::is_base_of_v<Component, T>);
        TypeInfo& t = slot(name, typeid(T));
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.make = [] {
                auto c = std::make_unique<T>();
                c->hooks_ = hooksOf<T>();
                return std::unique_ptr<Component>(std::move(c));
            };
        t.self = [](Component* c) -> void* { return static_cast<T*>(c); };
        return TypeBuilder<T>(t);
    }
    /// Registers a nested record type (a struct used as a field, e.g. a table entry).
    template <class T>
    TypeBuilder<T> record(const std::string& name) {
        return TypeBuilder<T>(slot(name, typeid(T)));
    }
    const TypeInfo* find(const std::string& name) const;
    const TypeInfo* find(std::type_index type) const;
    /// The most derived registered type of a live component.
    const TypeInfo* typeOf(const Component& c) const;

private:
    TypeInfo& slot(const std::string& name, std::type_index type);
    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Calls a registered operation by name on one component; false if it has none.
bool callOperation(Component& c, const std::string& op, std::optional<int> arg = std::nullopt);
// Calls it on every component of the object that has it; returns how many did.
int callOnObject(GameObject& o, const std::string& op, std::optional<int> arg = std::nullopt);

}  // namespace eng
