#pragma once
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

/// Deepest nesting of arrays and objects a content file may have. Every reader walks trees
/// recursively; the limit is checked on the text, before any of them runs.
constexpr int kMaxContentDepth = 64;

/// Nesting depth of JSON text (brackets outside strings and comments); stops counting past `limit`.
int jsonNestingDepth(std::string_view text, int limit = kMaxContentDepth);

/// Parses content text (comments allowed). nullopt with "where: ..." in err when it is not JSON
/// or nests deeper than kMaxContentDepth.
std::optional<nlohmann::json> parseContentJson(std::string_view text, const std::string& where, std::string& err);

/// Whether a JSON number fits a float and is finite (content floats end up as floats).
bool isFiniteFloat(const nlohmann::json& j);

/// Whether a field must be there.
enum class Need { Optional, Required };

/// Names of an enum's values, as content writes them.
template <class E>
using EnumTable = std::initializer_list<std::pair<const char*, E>>;

/// The one way content readers read JSON (animation controllers, rigs, poses, sound recipes).
/// Errors name the file and the place in it, e.g.
/// "content/Anim/Walker.json: states[2].length: expected a number".
///
/// Field readers take the enclosing object, its place (`field`, "" at the top) and the key.
/// An absent optional field leaves `out` as it is and succeeds; an absent required one fails
/// with "missing" and the hint. A present field of the wrong kind or out of range fails.
/// With `warnings` set every failure is also appended there, for readers that skip a bad part
/// and go on.
struct JsonReader {
    using Json = nlohmann::json;
    static constexpr double kFloatMax = std::numeric_limits<float>::max();

    const std::string& where;
    std::string& err;
    std::vector<std::string>* warnings = nullptr;

    bool fail(const std::string& field, const std::string& problem);

    /// "field.key", or "key" at the top.
    static std::string at(const std::string& field, const std::string& key);
    /// "list[i]".
    static std::string at(const std::string& list, std::size_t i);

    /// Any key but these (and "comment") is a typo worth reporting.
    bool onlyKeys(const Json& j, const std::string& field, std::initializer_list<const char*> keys);
    /// Sets v to the value at key, or nullptr when absent. False only for an absent required field
    /// (the error says "missing", then the hint) or when obj is not an object.
    bool lookup(const Json& obj, const std::string& field, const char* key, Need need, const Json*& v,
                const char* hint = nullptr);

    /// A finite number within [lo, hi].
    bool number(const Json& obj, const std::string& field, const char* key, float& out, Need need,
                double lo = -kFloatMax, double hi = kFloatMax);
    bool number(const Json& obj, const std::string& field, const char* key, double& out, Need need,
                double lo = -kFloatMax, double hi = kFloatMax);
    /// An integer within [lo, hi].
    bool integer(const Json& obj, const std::string& field, const char* key, int& out, Need need,
                 long long lo = std::numeric_limits<int>::min(), long long hi = std::numeric_limits<int>::max());
    bool boolean(const Json& obj, const std::string& field, const char* key, bool& out, Need need);
    /// A string; an empty one fails unless allowEmpty.
    bool string(const Json& obj, const std::string& field, const char* key, std::string& out, Need need,
                bool allowEmpty = false);
    /// A list (nonEmpty: at least one entry); out points at it. Absent optional: out stays nullptr.
    bool list(const Json& obj, const std::string& field, const char* key, const Json*& out, Need need,
              bool nonEmpty = false);
    /// An object; out points at it. Absent optional: out stays nullptr.
    bool object(const Json& obj, const std::string& field, const char* key, const Json*& out, Need need);

    /// One of the names of `table`; the error lists them.
    template <class E>
    bool choice(const Json& obj, const std::string& field, const char* key, E& out, EnumTable<E> table, Need need) {
        const Json* v = nullptr;
        if (!lookup(obj, field, key, need, v)) return false;
        return !v || choiceValue(*v, at(field, key), out, table);
    }

    /// The same checks on a value already in hand; f is its place.
    bool numberValue(const Json& v, const std::string& f, float& out, double lo = -kFloatMax, double hi = kFloatMax);
    bool numberValue(const Json& v, const std::string& f, double& out, double lo = -kFloatMax, double hi = kFloatMax);
    bool integerValue(const Json& v, const std::string& f, int& out, long long lo = std::numeric_limits<int>::min(),
                      long long hi = std::numeric_limits<int>::max());
    bool stringValue(const Json& v, const std::string& f, std::string& out, bool allowEmpty = false);
    /// Exactly n finite numbers, e.g. a point [x, y].
    bool floatsValue(const Json& v, const std::string& f, float* out, std::size_t n);
    template <class E>
    bool choiceValue(const Json& v, const std::string& f, E& out, EnumTable<E> table) {
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            for (const auto& [name, value] : table)
                if (s == name) {
                    out = value;
                    return true;
                }
        }
        std::string names;
        for (const auto& entry : table) names += (names.empty() ? "" : ", ") + std::string(entry.first);
        return fail(f,
                    (v.is_string() ? "unknown value '" + v.get<std::string>() + "'" : std::string("expected a name")) +
                        " (" + names + ")");
    }
};

}  // namespace eng
