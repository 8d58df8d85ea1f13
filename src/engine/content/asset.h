#pragma once
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/reflect_fwd.h"

namespace eng {

// A parsed content file (template, map, controller, table) with the file it came from.
struct Asset {
    std::string path;            ///< resource path, e.g. "Map/Map1-lv7"
    std::filesystem::path file;  ///< content/Map/Map1-lv7.json
    Json json;
    bool finite = false;  ///< every number in it fits a float (checked once, when read)
};

}  // namespace eng
