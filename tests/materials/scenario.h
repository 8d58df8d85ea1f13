#pragma once
// A level in the real frame loop for the material and character tests: the game's own
// templates, animation controllers, sound recipes and physics layers, a small play scene
// (services, level controller, object pool) and one test map that the level controller
// loads as level 1, with the hero from the game's template on the map's spawn point.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "characters/HeroController.h"
#include "data/DataParam.h"
#include "engine/audio/audio_system.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "level/GameController.h"
#include "level/MapController.h"
#include "level/ObjectPooler.h"
#include "support/test_engine.h"

namespace scenario {

namespace fs = std::filesystem;

inline constexpr const char* kSceneJson = R"({
  "objects": [
    { "template": "Prefab/Services" },
    { "name": "GameController", "components": [ { "type": "GameController", "designReward": "Design/DesignReward" } ] },
    { "name": "Pool", "components": [ { "type": "ObjectPooler", "itemsToPool": [
        { "amountToPool": 20, "objectToPool": "Prefab/Stone", "shouldExpand": true },
        { "amountToPool": 20, "objectToPool": "Prefab/ParticleStone", "shouldExpand": true },
        { "amountToPool": 1, "objectToPool": "Prefab/Princess", "shouldExpand": true },
        { "amountToPool": 4, "objectToPool": "Prefab/Enemy1", "shouldExpand": true } ] } ] }
  ]
})";

class Level {
public:
    // `mapFile` is relative to tests/, e.g. "materials/data/Map/Floor.json".
    explicit Level(const std::string& mapFile, std::uint64_t seed = 1) {
        const fs::path game = testing_support::gameContent();
        for (const char* dir : {"Prefab", "Anim", "audio", "Design"})
            fs::copy(game / dir, content_.path() / dir, fs::copy_options::recursive);
        for (const char* file : {"physics.json", "settings.json"})
            if (fs::exists(game / file)) fs::copy_file(game / file, content_.path() / file);
        fs::create_directories(content_.path() / "Map");
        fs::copy_file(testing_support::testData(mapFile), content_.path() / "Map" / "Map1-lv1.json");
        content_.write("scenes/Scenario.json", kSceneJson);

        DataParam::currentlevel = 0;
        DataParam::healthcount = 3;
        te_ = std::make_unique<testing_support::TestEngine>(content_.path(), seed);
        if (!engine().loadSceneNow("Scenario")) ADD_FAILURE() << "scenario scene did not build";
        // The level controller loads the map and the hero 0.1 s after the level starts.
        runUntil([] { return MapController::Instance != nullptr; }, 1.0f);
        if (!MapController::Instance) ADD_FAILURE() << "the map " << mapFile << " was not loaded";
        // Past the map's start hook (it places the princess) and the hero's first frame.
        frames(2);
    }

    eng::Engine& engine() { return **te_; }
    eng::PhysicsWorld& physics() { return *eng::PhysicsWorld::of(engine()); }
    MapController& map() { return *MapController::Instance; }
    eng::GameObject& mapRoot() { return MapController::Instance->gameObject(); }
    HeroController* hero() { return HeroController::Instance; }
    GameController::StateGame state() const { return GameController::stateGame; }

    void run(float seconds) { engine().runSeconds(seconds); }
    void frames(int n) { engine().runFrames(n); }
    // Runs frames until `done` holds or `limit` seconds of game time have passed; true if it held.
    bool runUntil(const std::function<bool()>& done, float limit) {
        const double end = engine().time().time + limit;
        while (engine().time().time < end) {
            if (done()) return true;
            engine().runFrames(1);
        }
        return done();
    }

    // A named object of the map, or nullptr.
    eng::GameObject* find(const std::string& path) { return mapRoot().find(path); }

    // A template from the game's content, placed in the map at a world point.
    eng::GameObject* place(const std::string& templ, eng::Vec2 at, const std::string& name = "") {
        eng::GameObject* o = engine().resources().instantiate(templ, &mapRoot());
        if (!o) {
            ADD_FAILURE() << "no template " << templ;
            return nullptr;
        }
        if (!name.empty()) o->name = name;
        o->transform().setPosition({at, 0});
        return o;
    }

    // A static or kinematic box in the map: ground, walls, pins, a rope segment.
    eng::GameObject* box(const std::string& name, int layer, eng::Vec2 centre, eng::Vec2 size,
                         const std::string& tag = "Untagged", bool kinematic = false) {
        eng::GameObject* o = engine().createObject(name, &mapRoot());
        o->tag = tag;
        o->layer = layer;
        o->transform().setPosition({centre, 0});
        eng::BodyDef def;
        def.bodyType = kinematic ? eng::BodyType::Kinematic : eng::BodyType::Static;
        o->addComponent<eng::RigidBody>(def);
        o->addComponent<eng::BoxCollider>(size);
        return o;
    }
    int layer(const std::string& name) { return engine().layers().byName(name); }

    // One-shot sounds played so far with the clip of that recipe ("chestDrop").
    int sounds(const std::string& recipe) {
        auto* audio = engine().module<eng::AudioSystem>();
        if (!audio || !audio->nullBackend()) return 0;
        int n = 0;
        for (auto& notice : audio->nullBackend()->ofKind(eng::AudioNotice::Kind::OneShot))
            if (notice.clip == "audio/" + recipe) ++n;
        return n;
    }

    // Active objects of the scene with that tag.
    int countActive(const std::string& tag) { return static_cast<int>(engine().findAllWithTag(tag).size()); }
    // Objects the pool has handed out and that are in use now, by tag.
    std::vector<eng::GameObject*> pooledInUse(const std::string& tag) {
        std::vector<eng::GameObject*> out;
        if (!ObjectPooler::sharedInstance) return out;
        for (auto& ref : ObjectPooler::sharedInstance->pooledObjects)
            if (eng::GameObject* o = ref.get(); o && o->activeInHierarchy() && o->tag == tag) out.push_back(o);
        return out;
    }
    int stones() { return static_cast<int>(pooledInUse("Stone").size()); }
    int bursts() { return static_cast<int>(pooledInUse("ParticleStone").size()); }

private:
    testing_support::TempDir content_;
    std::unique_ptr<testing_support::TestEngine> te_;
};

// A tray of lava, its surface at about y = 0, around x.
inline void lavaTray(Level& lv, float x) {
    lv.box("Tray", 0, {x, -0.6f}, {3, 0.5f});
    lv.box("TrayL", 0, {x - 0.8f, 0}, {0.1f, 1.0f});
    lv.box("TrayR", 0, {x + 0.8f, 0}, {0.1f, 1.0f});
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < 12; ++i)
            lv.place("Prefab/LavaParticle",
                     {x - 0.66f + 0.12f * static_cast<float>(i), -0.28f + 0.12f * static_cast<float>(row)});
}

}  // namespace scenario
