#pragma once
#include <algorithm>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>

namespace eng {

// Shared by the content readers (animation controllers, sound recipes): errors name the file
// and the place in it, e.g. "content/Anim/Walker.json: states[2].length: expected a number".
struct JsonReader {
    const std::string& where;
    std::string& err;

    bool fail(const std::string& field, const std::string& problem) {
        err = where + ": " + field + ": " + problem;
        return false;
    }
    /// Any key but these (and "comment") is a typo worth reporting.
    bool onlyKeys(const nlohmann::json& j, const std::string& field, std::initializer_list<const char*> keys) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            if (it.key() == "comment") continue;
            bool known = std::any_of(keys.begin(), keys.end(), [&](const char* k) { return it.key() == k; });
            if (!known) return fail(field.empty() ? it.key() : field + "." + it.key(), "unknown field");
        }
        return true;
    }
};

}  // namespace eng
