#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/reflect_fwd.h"

// The per-level reward table: gold paid and IQ shown for each level, entry 0 being level 1.
// In content a field of this type is either the resource path of a table asset
// ("Design/DesignReward") or the table itself as an object.
class DesignReward {
public:
    struct Info {
        std::int32_t goldreward = 0;
        float iqreward = 0;
    };

    std::vector<Info> rewardFinish;  // one per level
    Info design;                     // carried by the asset; nothing reads it

    // The entry for a zero-based level index; nullptr outside the table.
    const Info* entry(std::int32_t levelIndex) const;
    // Resource path it was loaded from ("" when inline or empty).
    std::string source;
};

// Formats a float the way the IQ caption wants it: at most 7 significant digits, no trailing
// zeros, no decimal part for whole values.
std::string formatGeneral(float value);

namespace eng {
template <>
bool decodeValue<DesignReward>(const Json& j, DesignReward& out, FieldContext& ctx, std::string& err);
}  // namespace eng
