/*
 * Copies the text entries of the loaded settings asset into a plain struct, falling back to empty
 * strings so that callers always get a usable object.
 */
#include "services/GameSettings.h"

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace {
std::string entry(const eng::Json& j, const char* key) {
    auto it = j.find(key);
    // A value of another type counts as absent: a key written as the number 5 yields "" and a
    // warning, not "5".
    if (it == j.end() || !it->is_string()) {
        eng::log::warn(std::string("settings: no text entry '") + key + "'");
        return "";
    }
    return it->get<std::string>();
}
}  // namespace

GameSettings GameSettings::read() {
    GameSettings s;
    auto* engine = eng::Engine::current();
    // With no engine running, the result is all empty and nothing is logged.
    if (!engine) return s;
    auto asset = engine->resources().load("settings");
    if (!asset || !asset->json.is_object()) {
        eng::log::warn("settings: content/settings.json is missing or not an object; services run without keys");
        return s;
    }
    const auto& j = asset->json;
    s.adAppKey = entry(j, "adAppKey");
    s.demandOnlyInterstitialId = entry(j, "demandOnlyInterstitialId");
    s.demandOnlyRewardedId = entry(j, "demandOnlyRewardedId");
    s.attributionApiKey = entry(j, "attributionApiKey");
    s.storePageUrl = entry(j, "storePageUrl");
    return s;
}
