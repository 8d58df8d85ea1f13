/*
 * Turns the physics JSON into live settings. Each key is checked on its own: a value that fails is
 * logged and skipped, and the rest still takes effect. Results gather in a fresh PhysicsSettings
 * that replaces the current one at the end, after which the Box2D world gets its gravity and every
 * fixture is filtered again.
 */
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/physics/detail/world_impl.h"
#include "engine/physics/physics_world.h"

namespace eng {

using namespace physics_detail;

// ---- settings ------------------------------------------------------------------------------

namespace {
// Gives -1 for a number outside 0..31 and for any other kind of value. The number is read as long
// long so that a huge one is refused instead of wrapping: 4294967297 gives -1, not layer 1.
int layerOf(const Layers& layers, const Json& v) {
    if (v.is_number_integer()) {
        long long n = v.get<long long>();
        return n >= 0 && n <= 31 ? static_cast<int>(n) : -1;
    }
    if (v.is_string()) return layers.byName(v.get<std::string>());
    return -1;
}
}  // namespace

// Starts from defaults, so a key left out returns to its default instead of keeping the value in
// force. False means something was refused, yet the valid keys were applied; only a j that is not
// an object changes nothing.
bool PhysicsWorld::configure(const Json& j, const std::string& where) {
    Impl& w = *impl_;
    Layers& layers = w.engine.layers();
    bool ok = true;
    auto bad = [&](const std::string& msg) {
        log::error(where + ": " + msg);
        ok = false;
    };
    if (!j.is_object()) {
        bad("expected an object");
        return false;
    }
    PhysicsSettings s;
    if (j.contains("gravity")) {
        const Json& g = j["gravity"];
        if (g.is_array() && g.size() == 2 && g[0].is_number() && g[1].is_number())
            s.gravity = {g[0].get<float>(), g[1].get<float>()};
        else
            bad("gravity: expected [x, y]");
    }
    if (j.contains("layers")) {
        const Json& l = j["layers"];
        if (!l.is_object()) {
            bad("layers: expected an object of name: number");
        } else {
            for (auto it = l.begin(); it != l.end(); ++it) {
                int n = it.value().is_number_integer() ? it.value().get<int>() : -1;
                if (n < 0 || n > 31) {
                    bad("layers." + it.key() + ": expected a layer number 0..31");
                    continue;
                }
                // Goes straight into the engine's table and not into s, because the keys read
                // below look layers up by these names.
                layers.setName(n, it.key());
            }
        }
    }
    if (j.contains("noCollision")) {
        const Json& l = j["noCollision"];
        if (!l.is_array()) {
            bad("noCollision: expected a list of layer pairs");
        } else {
            for (size_t i = 0; i < l.size(); ++i) {
                const Json& p = l[i];
                int a = p.is_array() && p.size() == 2 ? layerOf(layers, p[0]) : -1;
                int b = p.is_array() && p.size() == 2 ? layerOf(layers, p[1]) : -1;
                if (a < 0 || b < 0) {
                    bad("noCollision[" + std::to_string(i) + "]: expected two known layers");
                    continue;
                }
                // Clears both directions, since the contact filter reads one row only. For layers
                // 3 and 5, row 3 loses bit 5 and row 5 loses bit 3.
                s.collides[a] &= ~(1u << b);
                s.collides[b] &= ~(1u << a);
            }
        }
    }
    if (j.contains("notSeenByCasts")) {
        const Json& l = j["notSeenByCasts"];
        if (!l.is_array()) {
            bad("notSeenByCasts: expected a list of layers");
        } else {
            for (size_t i = 0; i < l.size(); ++i) {
                int a = layerOf(layers, l[i]);
                if (a < 0) {
                    bad("notSeenByCasts[" + std::to_string(i) + "]: unknown layer");
                    continue;
                }
                s.castMask &= ~(1u << a);
            }
        }
    }
    if (j.contains("castsHitTriggers")) {
        if (j["castsHitTriggers"].is_boolean())
            s.castsHitTriggers = j["castsHitTriggers"].get<bool>();
        else
            bad("castsHitTriggers: expected true or false");
    }
    for (const char* key : {"velocityIterations", "positionIterations"}) {
        if (!j.contains(key)) continue;
        const Json& v = j[key];
        // Anything but an integer becomes 0, so the range check refuses it with the same message.
        int n = v.is_number_integer() ? v.get<int>() : 0;
        if (n < 1 || n > 50) {
            bad(std::string(key) + ": expected a whole number 1..50");
            continue;
        }
        (std::string(key) == "velocityIterations" ? s.velocityIterations : s.positionIterations) = n;
    }
    w.settings = s;
    w.world.SetGravity(toB2(s.gravity));
    w.refilterAll();
    return ok;
}

bool PhysicsWorld::loadSettings() {
    std::filesystem::path file = impl_->engine.resources().fileFor("physics");
    std::error_code ec;
    // A missing file is no error: the empty object gives the defaults.
    if (!std::filesystem::exists(file, ec)) return configure(Json::object(), file.string());
    std::string err;
    auto j = Resources::readJsonFile(file, err);
    if (!j) {
        log::error(file.string() + ": " + err);
        // An unreadable file also leaves the defaults in force, but the caller is told.
        configure(Json::object(), file.string());
        return false;
    }
    return configure(*j, file.string());
}

}  // namespace eng
