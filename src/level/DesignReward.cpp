/*
 * Decodes the reward table and answers lookups by level index. A string is loaded as a resource
 * and its JSON goes through the same table decoder as an inline object, so both forms obey the
 * same field rules. Malformed content fails the decode, while a path that cannot be loaded is
 * logged and leaves an empty table, whose lookups return nullptr.
 */
#include "level/DesignReward.h"

#include <cstdio>
#include <string>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"

const DesignReward::Info* DesignReward::entry(std::int32_t levelIndex) const {
    // With three entries, 0 to 2 are found, while -1 and 3 give nullptr.
    if (levelIndex < 0 || static_cast<size_t>(levelIndex) >= rewardFinish.size()) return nullptr;
    return &rewardFinish[static_cast<size_t>(levelIndex)];
}

std::string formatGeneral(float value) {
    // "%.7G" is the general form: seven significant digits, trailing zeros dropped, and an
    // exponent ("1.234568E+07") only for very large or very small values.
    char buf[64];
    // 100 prints as "100", and 0.1f as "0.1", because its float error lies beyond the seventh
    // digit.
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    return buf;
}

namespace {

bool decodeTable(const eng::Json& j, DesignReward& out, eng::FieldContext& ctx, std::string& err) {
    if (!j.is_object()) {
        err = "expected a reward table object";
        return false;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
        std::string e;
        if (it.key() == "rewardFinish") {
            if (!eng::decodeValue(it.value(), out.rewardFinish, ctx, e)) {
                err = "rewardFinish" + e;
                return false;
            }
        } else if (it.key() == "design") {
            if (!eng::decodeValue(it.value(), out.design, ctx, e)) {
                err = "design: " + e;
                return false;
            }
        } else {
            // Rejecting other keys makes a misspelled field fail loudly instead of leaving the
            // rewards empty.
            err = "unknown field '" + it.key() + "' of DesignReward";
            return false;
        }
    }
    return true;
}

}  // namespace

namespace eng {

template <>
bool decodeValue<DesignReward>(const Json& j, DesignReward& out, FieldContext& ctx, std::string& err) {
    // Cleared first, so null or a failed load leaves no old entries or source behind.
    out = DesignReward{};
    if (j.is_null()) return true;
    if (j.is_object()) return decodeTable(j, out, ctx, err);
    if (!j.is_string()) {
        err = "expected a reward table path or object";
        return false;
    }
    const std::string path = j.get<std::string>();
    Engine* e = Engine::current();
    auto asset = e ? e->resources().load(path) : nullptr;
    if (!asset) {
        // The level still plays; a win there is the table's failure case.
        log::error("reward table '" + path + "' could not be loaded");
        return true;
    }
    if (!decodeTable(asset->json, out, ctx, err)) {
        err = "reward table '" + path + "': " + err;
        return false;
    }
    out.source = path;
    return true;
}

}  // namespace eng
