#pragma once
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/engine.h"

namespace eng {

class Collider;
class RigidBody;

// Bit i set = layer i.
using LayerMask = std::uint32_t;
constexpr LayerMask kAllLayers = 0xFFFFFFFFu;

// A mask of the named layers (names from content/physics.json, or numbers written as text).
// Unknown names are logged and left out.
LayerMask layerMask(const Layers& layers, std::initializer_list<std::string_view> names);
// The same through the running engine's layer names.
LayerMask layerMask(std::initializer_list<std::string_view> names);

// The first collider a cast met. Reads false when nothing was hit.
struct RaycastHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec2 point;          ///< world point where the ray met the collider (the origin when it started inside)
    Vec2 normal;         ///< surface normal there; zero when the ray started inside
    float distance = 0;  ///< from the origin, in units
    explicit operator bool() const { return collider != nullptr; }
};

// World settings that content may give (content/physics.json).
struct PhysicsSettings {
    Vec2 gravity{0, -9.81f};          ///< units / s^2
    LayerMask collides[32];           ///< collides[a] bit b: layers a and b touch
    LayerMask castMask = kAllLayers;  ///< what casts see by default
    bool castsHitTriggers = true;     ///< whether casts see triggers
    int velocityIterations = 8;
    int positionIterations = 3;
    PhysicsSettings() {
        for (auto& m : collides) m = kAllLayers;
    }
};

// The physics module: one Box2D world, the collision matrix, contact notices and casts.
//
// content/physics.json (every key optional; a missing file means all layers collide,
// gravity (0, -9.81), casts see every layer):
//   { "gravity": [0, -9.81],
//     "layers": { "Water": 8, "Player": 9, ... },      names for layers 0..31
//     "noCollision": [ ["Player", "Friend"], [8, 11], ["Gas", "Gas"] ],   pairs that never touch
//     "notSeenByCasts": [ "Water", 2 ],               layers the default cast mask leaves out
//     "castsHitTriggers": true,
//     "velocityIterations": 8, "positionIterations": 3 }   solver passes per step
// Layers are written by name or by number.
class PhysicsWorld : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    /// The installed module, or nullptr.
    static PhysicsWorld* of(Engine& engine) { return engine.module<PhysicsWorld>(); }

    /// Reads the settings; names go into engine.layers(). False (and a log line) on a bad file.
    bool configure(const Json& j, const std::string& where = "physics.json");
    /// content/physics.json when it exists; defaults otherwise.
    bool loadSettings();
    const PhysicsSettings& settings() const;

    Vec2 gravity() const;
    void setGravity(Vec2 g);
    bool layersCollide(int a, int b) const;
    /// Applies to colliders already in physics too.
    void setLayersCollide(int a, int b, bool collide);
    LayerMask defaultCastMask() const;
    LayerMask layerMask(std::initializer_list<std::string_view> names) const;

    /// First hit along an unbounded ray: colliders that contain the origin first (triggers
    /// before solid ones), then the rest in order along the ray. A zero direction finds only
    /// those containing the origin.
    RaycastHit raycast(Vec2 origin, Vec2 direction) { return raycast(origin, direction, defaultCastMask()); }
    RaycastHit raycast(Vec2 origin, Vec2 direction, LayerMask mask);
    /// The same, at most maxDistance units along the direction.
    RaycastHit raycast(Vec2 origin, Vec2 direction, float maxDistance, LayerMask mask);
    /// Does the segment touch any collider on the mask's layers (one containing `from` included)?
    bool linecast(Vec2 from, Vec2 to, LayerMask mask, RaycastHit* hit = nullptr);
    /// A collider containing the point, triggers first; nullptr if none.
    Collider* overlapPoint(Vec2 point, LayerMask mask = kAllLayers);

    /// Touching solid pairs (summaries, tests).
    int touchingPairCount() const;
    /// Stay notices the last step made: only touches where some component overrides the stay hook.
    int stayNoticeCount() const;
    /// Whether the last step used Box2D's swept collision: only for fast kinematic bodies and
    /// bullets (other fast bodies are slowed before an impact). Benchmarks mirror it.
    bool sweptLastStep() const;
    /// Fast bodies the last step put back on their side of a static surface they had crossed
    /// within it (pushed through by other bodies after the slowing). Benchmarks report it.
    int keptInsideLastStep() const;

    /// One step of dt seconds: transform moves go into physics, the world steps, dynamic
    /// poses go back to their objects, notices are delivered.
    void fixedStep(float dt) override;
    /// Bodies and colliders enabled in the frame join the world at its end, as they would at the
    /// start of the next step: the step then only steps them.
    void frameEnd() override { sync(); }
    /// Brings pending collider and body changes into the world (casts do this themselves).
    void sync();

    // ---- used by the physics components
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    void colliderChanged(Collider& c);
    void bodyEnabled(RigidBody& b);
    void bodyDisabled(RigidBody& b);
    void bodyChanged(RigidBody& b);
    void colliderForget(Collider& c);  ///< the component is being destroyed
    void bodyForget(RigidBody& b);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Registers the physics component types (RigidBody, BoxCollider, CircleCollider,
// PolygonCollider, EdgeCollider, FluidEmitter) with the reflection registry.
void registerPhysicsComponents();
// Adds the physics module to the engine (settings from content/physics.json) and registers
// the component types. Call once, before the first scene is built.
PhysicsWorld& installPhysics(Engine& engine);

}  // namespace eng
