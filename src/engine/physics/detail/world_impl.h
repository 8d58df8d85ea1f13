#pragma once
// Inside the physics module only: the Box2D world and the records that tie it to objects.
// No public header includes this file.
#include <box2d/box2d.h>

#include <array>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/detail/pair_table.h"
#include "engine/physics/detail/small_list.h"
#include "engine/physics/detail/surface_tree.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace eng::physics_detail {

// Box2D is tuned for bodies of 0.1 to 10 metres; game units are small (particles of
// 0.05 units), so physics works in metres = units * kMetresPerUnit.
constexpr float kMetresPerUnit = 4.0f;
constexpr float kUnitsPerMetre = 1.0f / kMetresPerUnit;
// Rays of "unbounded" length stop here (far beyond any map).
constexpr float kRayLength = 10000.0f;
// Casts start only inside this box (units, either axis): far beyond any map, and near enough
// that a ray of kRayLength still moves its end point in float.
constexpr float kWorldLimit = 1.0e6f;
// A cast shorter than this (metres) finds only what holds its start point; Box2D refuses a
// ray whose ends coincide.
constexpr float kMinRayMetres = 1.0e-6f;
// A transform move longer than this within one step is a jump, not a push.
constexpr float kTeleportDistance = 2.0f;
// A body moving more than this fraction of its thinnest part within a step could pass
// through a static line: it is slowed before the impact (see guardFastBodies). A kinematic
// body moving more than this fraction of both thinnest parts makes the step sweep.
constexpr float kSweepFraction = 0.5f;
// A fast body slowed before an impact stops with its centre this fraction of its thinnest
// part short of the surface, so that it overlaps it and the next step's contact holds it.
constexpr float kStopShort = 0.75f;

inline b2Vec2 toB2(Vec2 v) { return {v.x * kMetresPerUnit, v.y * kMetresPerUnit}; }
inline Vec2 fromB2(const b2Vec2& v) { return {v.x * kUnitsPerMetre, v.y * kUnitsPerMetre}; }

struct BodyRec;

struct ColliderRec {
    Collider* collider = nullptr;  // nullptr once the component is gone
    WeakLife life;
    std::uint32_t id = 0;     // stable, for pair keys
    BodyRec* body = nullptr;  // attached body, nullptr when out of physics
    SmallList<b2Fixture*, 1> fixtures;
    SmallList<int, 1> surfaces;  // per fixture: its proxy in Impl::surfaces, or -1
    int layer = 0;
    bool sensor = false;
    bool wanted = false;      // enabled and active: should be in physics
    bool queued = false;      // in the pending list
    bool dirty = false;       // shapes must be rebuilt
    int pairCount = 0;        // pair records naming it
    float minExtent = 1e30f;  // metres: the thinnest solid part (tunnelling guard)
    size_t index = 0;         // in Impl::colliders
    // The contact hooks the object's components override (learnt again when they change).
    size_t componentsSeen = static_cast<size_t>(-1);
    std::uint8_t hooks = kAllHooks;
    GameObject* obj = nullptr;  // the collider's object, while the collider lives
    // Every way a collider goes passes through forget(), which clears `collider`.
    GameObject* object() const { return collider ? obj : nullptr; }
};

// The record a fixture was made for (its user data).
inline ColliderRec* recOf(const b2Fixture* f) {
    return reinterpret_cast<ColliderRec*>(const_cast<b2Fixture*>(f)->GetUserData().pointer);
}

struct BodyRec {
    GameObject* object = nullptr;
    WeakLife life;
    RigidBody* rb = nullptr;  // nullptr: a static body made for colliders alone
    b2Body* body = nullptr;
    SmallList<ColliderRec*, 1> colliders;
    Vec2 pos;  // the pose last read from or written to the object
    float rot = 0;
    Vec3 scale{1, 1, 1};
    bool driven = false;         // kinematic: moving toward a transform target this step
    bool autoKinematic = false;  // a static body the game moves through its transform
    float minExtent = 1e30f;     // metres: the thinnest solid collider on it
    b2Vec2 centreBefore{0, 0};   // metres: a dynamic body's centre of mass before the step
    size_t index = 0;            // in Impl::bodies
    // The contact hooks the body's object's components override, as on ColliderRec.
    size_t componentsSeen = static_cast<size_t>(-1);
    std::uint8_t hooks = kAllHooks;
};

struct Pair {
    ColliderRec* a = nullptr;
    ColliderRec* b = nullptr;
    std::uint64_t key = 0;
    int touching = 0;
    std::vector<b2Contact*> contacts;
    bool notified = false;  // begin (or overlap) delivered, end still owed
    bool dirty = false;
    bool live = false;       // slot in use
    bool hearsStay = false;  // touching, and some component on either side overrides the stay hook
    long long begunStep = -1;
    int touchIndex = -1;  // in Impl::touching (solid pairs only)
    // b's velocity minus a's when the pair first touched, before the step's solver took the
    // impact out of it: how hard the touch began.
    Vec2 approach;
};

// The world pose of an object's parent, remembered while many children are read.
struct Frame {
    Vec2 pos;
    float rot = 0;
    float c = 1, s = 0;
    Vec3 scale{1, 1, 1};
};

class Listener : public b2ContactListener {
public:
    explicit Listener(PhysicsWorld::Impl& w) : w_(w) {}
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;

private:
    PhysicsWorld::Impl& w_;
};

class Filter : public b2ContactFilter {
public:
    explicit Filter(PhysicsWorld::Impl& w) : w_(w) {}
    bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;

private:
    PhysicsWorld::Impl& w_;
};

// Records come from blocks of a few dozen, not from one allocation each: a map's arrival and its
// water's first frame make hundreds. A record handed back is destroyed and its place reused.
template <class T>
class RecordPool {
public:
    struct GiveBack {
        RecordPool* pool;
        void operator()(T* p) const { pool->giveBack(p); }
    };
    using Ptr = std::unique_ptr<T, GiveBack>;

    RecordPool() = default;
    RecordPool(const RecordPool&) = delete;
    RecordPool& operator=(const RecordPool&) = delete;

    Ptr make() {
        if (free_.empty()) grow();
        void* place = free_.back();
        free_.pop_back();
        return Ptr(new (place) T(), GiveBack{this});
    }

private:
    static constexpr size_t kBlock = 64;
    struct alignas(T) Place {
        unsigned char bytes[sizeof(T)];
    };
    void grow() {
        blocks_.push_back(std::make_unique<Place[]>(kBlock));
        // Handed out in address order.
        for (size_t i = kBlock; i-- > 0;) free_.push_back(&blocks_.back()[i]);
    }
    void giveBack(T* p) {
        p->~T();
        free_.push_back(p);
    }
    std::vector<std::unique_ptr<Place[]>> blocks_;
    std::vector<void*> free_;
};

}  // namespace eng::physics_detail

namespace eng {

struct PhysicsWorld::Impl {
    explicit Impl(Engine& e, PhysicsWorld& o);
    ~Impl();

    Engine& engine;
    PhysicsWorld& owner;
    PhysicsSettings settings;
    b2World world;
    physics_detail::Listener listener;
    physics_detail::Filter filter;
    physics_detail::SurfaceTree surfaces;  // solid fixtures of static and kinematic bodies

    // Before the lists that hold their records: they go after them.
    physics_detail::RecordPool<physics_detail::BodyRec> bodyPool;
    physics_detail::RecordPool<physics_detail::ColliderRec> colliderPool;
    std::vector<physics_detail::RecordPool<physics_detail::BodyRec>::Ptr> bodies;
    std::unordered_map<const GameObject*, physics_detail::BodyRec*> bodyOf;
    std::vector<physics_detail::RecordPool<physics_detail::ColliderRec>::Ptr> colliders;
    std::vector<physics_detail::ColliderRec*> pending;
    std::vector<std::pair<RigidBody*, WeakLife>> pendingBodies;
    std::uint32_t nextId = 1;

    std::vector<physics_detail::Pair> pairs;
    std::vector<int> freePairs;
    physics_detail::PairTable pairOf;
    std::vector<int> dirtyPairs;
    std::vector<int> dirtyScratch;
    std::vector<int> touching;  // notified solid pairs
    long long stepCount = 0;
    bool needSweep = false;  // this step uses continuous collision
    bool sweptLastStep = true;
    float minDynamicExtent = 1e30f;  // metres, thinnest dynamic body seen
    bool dispatching = false;
    bool garbage = false;  // some collider record may be freed

    // Parent frame memo for pose reads and write-backs.
    const GameObject* memoObj = nullptr;
    physics_detail::Frame memo;

    // Scratch, reused every step.
    std::vector<ColliderShape> shapeScratch;
    std::vector<b2Vec2> pointScratch;        ///< a shape's points in body space, while its fixtures are made
    std::vector<Collider*> colliderScratch;  ///< sync's list of the colliders under a new body
    struct Notice {
        enum Kind { Begin, Stay, End, Overlap } kind;
        int pair;
        physics_detail::ColliderRec* a;
        physics_detail::ColliderRec* b;
    };
    std::vector<Notice> notices;

    // ---- records
    physics_detail::ColliderRec& recFor(Collider& c);
    void queue(physics_detail::ColliderRec& r);
    void attach(physics_detail::ColliderRec& r);
    void detach(physics_detail::ColliderRec& r);
    /// True when it made a fixture with density: Box2D then worked out the body's mass from its
    /// fixtures already.
    bool buildFixtures(physics_detail::ColliderRec& r);
    void destroyFixtures(physics_detail::ColliderRec& r);
    physics_detail::BodyRec& bodyFor(GameObject& obj, RigidBody* rb);
    void destroyBody(physics_detail::BodyRec& b, bool requeueColliders);
    void applyMass(physics_detail::BodyRec& b, bool fixturesMassCurrent = false);
    void updateExtent(physics_detail::BodyRec& b);
    // Puts the body's solid fixtures into the surface tree or takes them out, by its type.
    void surfacesFollowType(physics_detail::BodyRec& b);
    // After a static or kinematic body moved.
    void moveSurfaces(physics_detail::BodyRec& b);
    void forget(Collider& c);
    void collectGarbage();
    void refilterAll();

    // ---- poses
    const physics_detail::Frame& parentFrame(const GameObject& parent);
    void worldPose(const GameObject& o, Vec2& pos, float& rot, Vec3& scale);
    void preStep(float dt);
    void postStep();
    void guardFastBodies(float dt);
    void keepOnItsSide(physics_detail::BodyRec& b);
    int caughtLastStep = 0;  // bodies the last step put back on their side of a surface

    // ---- contacts
    void contactChanged(b2Contact* c, int delta);
    int pairIndex(physics_detail::ColliderRec* a, physics_detail::ColliderRec* b);
    void releasePair(int idx);
    void dispatch();
    void flushEnds();
    void makeNotices(bool withStays);
    void deliver(const Notice& n);
    // The hooks a notice about r can reach: its object's and, riding a parent's body, the body
    // object's.
    std::uint8_t hooksOf(physics_detail::ColliderRec& r);
    // Stay notices made last step (summaries, tests).
    int staysLastStep = 0;
    // Engine::componentsAdded() when the touching pairs' hearsStay was last learnt.
    std::uint64_t staysLearntAt = ~std::uint64_t{0};
    struct Touch {
        Vec2 point, normal, relative;  // normal from a toward b; b's velocity minus a's
        Vec2 approach;                 // b's velocity minus a's as the touch began
    };
    Touch touchOf(const physics_detail::Pair& p);

    // ---- casts
    bool sees(const b2Fixture* f, LayerMask mask) const;
    RaycastHit insideHit(Vec2 point, LayerMask mask);
    RaycastHit cast(Vec2 origin, Vec2 dir, float maxDistance, LayerMask mask);
};

}  // namespace eng
