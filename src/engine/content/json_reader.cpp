/*
 * Turns content text into JSON and checks its fields, reporting each failure with the file and the
 * place in it. parseContentJson() screens the nesting depth before it parses. The field readers
 * then share one path: lookup() settles whether the key is there, and a check of kind and range
 * follows before a value is stored. Failures inside JsonReader end in fail(), which records the
 * message and returns false, so a reader can return its result directly.
 */
#include "engine/content/json_reader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace eng {

using Json = nlohmann::json;

// Scans once without recursion, so deep text cannot exhaust the stack here. For example, {"a": [1,
// "["]} gives 2, as the quoted bracket is skipped. Brackets are not matched by kind; malformed
// text is left to the parser to reject.
int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c == '"') {
            // A backslash also skips the character after it, so an escaped quote does not end the
            // string. The loop stops on the closing quote and the outer loop steps past it.
            for (++i; i < n && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '/') {
            while (i < n && text[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
            i += 2;
            while (i + 1 < n && !(text[i] == '*' && text[i + 1] == '/')) ++i;
            ++i;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
            // Stops at the first level too deep, so the result is then limit + 1: 65 for a limit
            // of 64, however deep the text really goes.
            if (deepest > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

std::optional<Json> parseContentJson(std::string_view text, const std::string& where, std::string& err) {
    // The parser itself copes with any depth, but copying, printing and building from the
    // result recurse; refuse deep files before any of that.
    if (jsonNestingDepth(text) > kMaxContentDepth) {
        err = where + ": nested deeper than " + std::to_string(kMaxContentDepth) + " levels";
        return std::nullopt;
    }
    // The arguments mean no callback, no exceptions and comments ignored. A syntax error therefore
    // yields a discarded value, tested below, instead of a throw.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false, true);
    if (j.is_discarded()) {
        err = where + ": not valid JSON";
        return std::nullopt;
    }
    return j;
}

bool isFiniteFloat(const Json& j) {
    if (!j.is_number()) return false;
    // Integers need no range test: the largest 64-bit value, about 1.8e19, is far below the float
    // maximum of about 3.4e38. A number such as 1e39 is a finite double but fails the test below.
    if (!j.is_number_float()) return true;
    const double v = j.get<double>();
    return std::isfinite(v) && std::fabs(v) <= JsonReader::kFloatMax;
}

// Each failure overwrites err, so it holds the latest one, while warnings keeps them all.
bool JsonReader::fail(const std::string& field, const std::string& problem) {
    err = where + ": " + (field.empty() ? "(top)" : field) + ": " + problem;
    if (warnings) warnings->push_back(err);
    return false;
}

std::string JsonReader::at(const std::string& field, const std::string& key) {
    return field.empty() ? key : field + "." + key;
}

// The two overloads nest to build deeper places: at(at("states", 2), "length") gives
// "states[2].length".
std::string JsonReader::at(const std::string& list, std::size_t i) { return list + "[" + std::to_string(i) + "]"; }

// Stops at the first unknown key. nlohmann::json sorts object keys by default, so with several
// typos the one reported is first in key order, not in the file.
bool JsonReader::onlyKeys(const Json& j, const std::string& field, std::initializer_list<const char*> keys) {
    if (!j.is_object()) return fail(field, "expected an object");
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "comment") continue;
        bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
        if (!known) return fail(at(field, it.key()), "unknown field");
    }
    return true;
}

// A true result with v null means an absent optional field, so callers test v before using it. A
// JSON null counts as present and is left to the caller's kind check. v points into obj and is
// valid only while obj lives unchanged.
bool JsonReader::lookup(const Json& obj, const std::string& field, const char* key, Need need, const Json*& v,
                        const char* hint) {
    v = nullptr;
    if (!obj.is_object()) return fail(field, "expected an object");
    auto it = obj.find(key);
    if (it != obj.end()) {
        v = &*it;
        return true;
    }
    if (need == Need::Optional) return true;
    return fail(at(field, key), hint ? std::string("missing (") + hint + ")" : std::string("missing"));
}

namespace {
std::string rangeText(double lo, double hi) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "between %g and %g", lo, hi);
    return buf;
}
}  // namespace

bool JsonReader::numberValue(const Json& v, const std::string& f, double& out, double lo, double hi) {
    if (!v.is_number()) return fail(f, "expected a number");
    if (!isFiniteFloat(v)) return fail(f, "expected a finite number");
    const double d = v.get<double>();
    // Both bounds are inclusive.
    if (d < lo || d > hi) {
        // With lo 0 and no real upper bound only the lower one can fail, so -1 gets a plain
        // message rather than a range ending in the float maximum.
        if (lo == 0 && hi >= kFloatMax) return fail(f, "must not be negative");
        return fail(f, "must be " + rangeText(lo, hi));
    }
    out = d;
    return true;
}

// Checks the range as a double, before rounding to float. The cast cannot overflow, since
// isFiniteFloat() has already limited the size.
bool JsonReader::numberValue(const Json& v, const std::string& f, float& out, double lo, double hi) {
    double d = 0;
    if (!numberValue(v, f, d, lo, hi)) return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonReader::integerValue(const Json& v, const std::string& f, int& out, long long lo, long long hi) {
    // Goes by how the number is written: 3.0 is a float to the parser and is refused, though its
    // value is whole.
    if (!v.is_number_integer()) return fail(f, "expected an integer");
    // Unsigned values above the signed range are out of range too.
    if (v.is_number_unsigned() && v.get<unsigned long long>() > static_cast<unsigned long long>(hi))
        return fail(f, "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    // The unsigned test has to come first: 18446744073709551615 would turn into -1 here and pass
    // the default range.
    const long long n = v.get<long long>();
    if (n < lo || n > hi) return fail(f, "must be an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    // lo and hi are long long, so a caller's own bounds must stay within int for this cast to keep
    // the value.
    out = static_cast<int>(n);
    return true;
}

bool JsonReader::stringValue(const Json& v, const std::string& f, std::string& out, bool allowEmpty) {
    // The kind is tested first because get_ref() throws on a value that is not a string.
    if (!v.is_string() || (!allowEmpty && v.get_ref<const std::string&>().empty()))
        return fail(f, allowEmpty ? "expected a string" : "expected a non-empty string");
    out = v.get<std::string>();
    return true;
}

bool JsonReader::floatsValue(const Json& v, const std::string& f, float* out, std::size_t n) {
    if (!v.is_array() || v.size() != n) return fail(f, "expected a list of " + std::to_string(n) + " numbers");
    // Checks every entry before storing any, so a bad one leaves out untouched: [1, "x"] fails at
    // index 1 with nothing written. out must have room for n floats.
    for (std::size_t i = 0; i < n; ++i) {
        if (!v[i].is_number()) return fail(at(f, i), "expected a number");
        if (!isFiniteFloat(v[i])) return fail(at(f, i), "expected a finite number");
    }
    for (std::size_t i = 0; i < n; ++i) out[i] = v[i].get<float>();
    return true;
}

bool JsonReader::number(const Json& obj, const std::string& field, const char* key, float& out, Need need, double lo,
                        double hi) {
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    // A null v is an absent optional field: it succeeds and out keeps the caller's default.
    return !v || numberValue(*v, at(field, key), out, lo, hi);
}

bool JsonReader::number(const Json& obj, const std::string& field, const char* key, double& out, Need need, double lo,
                        double hi) {
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    return !v || numberValue(*v, at(field, key), out, lo, hi);
}

bool JsonReader::integer(const Json& obj, const std::string& field, const char* key, int& out, Need need, long long lo,
                         long long hi) {
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    return !v || integerValue(*v, at(field, key), out, lo, hi);
}

bool JsonReader::boolean(const Json& obj, const std::string& field, const char* key, bool& out, Need need) {
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    if (!v) return true;
    // Only JSON true and false pass; 0, 1 and "true" are refused.
    if (!v->is_boolean()) return fail(at(field, key), "expected true or false");
    out = v->get<bool>();
    return true;
}

bool JsonReader::string(const Json& obj, const std::string& field, const char* key, std::string& out, Need need,
                        bool allowEmpty) {
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    return !v || stringValue(*v, at(field, key), out, allowEmpty);
}

bool JsonReader::list(const Json& obj, const std::string& field, const char* key, const Json*& out, Need need,
                      bool nonEmpty) {
    // Cleared before any check, so neither a failure nor an absent field leaves an old pointer in
    // out. When set, it points into obj and must not outlive it.
    out = nullptr;
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v, nonEmpty ? "a list of at least one entry" : "a list")) return false;
    if (!v) return true;
    if (!v->is_array() || (nonEmpty && v->empty()))
        return fail(at(field, key), nonEmpty ? "expected a list of at least one entry" : "expected a list");
    out = v;
    return true;
}

bool JsonReader::object(const Json& obj, const std::string& field, const char* key, const Json*& out, Need need) {
    out = nullptr;
    const Json* v = nullptr;
    if (!lookup(obj, field, key, need, v)) return false;
    if (!v) return true;
    // An empty object passes; its contents are for the caller to check, for instance with
    // onlyKeys().
    if (!v->is_object()) return fail(at(field, key), "expected an object");
    out = v;
    return true;
}

}  // namespace eng
