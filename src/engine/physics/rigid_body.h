#pragma once
#include <string>

#include "engine/core/object.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

class PhysicsWorld;
namespace physics_detail {
struct BodyRec;
}

enum class BodyType { Dynamic, Kinematic, Static };

// Content writes the body type as "Dynamic", "Kinematic" or "Static".
template <>
bool decodeValue<BodyType>(const Json& j, BodyType& out, FieldContext& ctx, std::string& err);

// How a body enters physics; every default in one place. Units are game units and seconds.
struct BodyDef {
    BodyType bodyType = BodyType::Dynamic;
    float mass = 0;  ///< > 0: total mass, overriding the colliders' densities
    float gravityScale = 1;
    float linearDamping = 0;
    float angularDamping = 0.05f;
    bool fixedRotation = false;
    bool simulated = true;  ///< false: in no contact, cast or step, but keeps its state
    bool bullet = false;    ///< continuous collision against other moving bodies too
    bool canSleep = true;
    Vec2 initialVelocity;              ///< units per second
    float initialAngularVelocity = 0;  ///< degrees per second
};

// Makes the object's colliders (and those of children without a body of their own) one
// moving body. Dynamic bodies write their pose back to the object after every step; an
// object moved through its transform is moved in physics before the next step.
class RigidBody : public Component, protected BodyDef {
public:
    RigidBody() = default;
    explicit RigidBody(const BodyDef& def) : BodyDef(def) {}
    ~RigidBody() override;

    const BodyDef& def() const { return *this; }

    BodyType bodyType() const { return BodyDef::bodyType; }
    void setBodyType(BodyType t);
    bool isDynamic() const { return BodyDef::bodyType == BodyType::Dynamic; }

    /// Units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    /// Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degPerSec);

    float gravityScale() const { return BodyDef::gravityScale; }
    void setGravityScale(float s);
    /// The body's mass: the override, or what the colliders' densities give (0 before it enters physics).
    float mass() const;
    /// 0 goes back to the colliders' densities.
    void setMass(float m);
    bool fixedRotation() const { return BodyDef::fixedRotation; }
    void setFixedRotation(bool f);
    bool simulated() const { return BodyDef::simulated; }
    void setSimulated(bool s);
    float linearDamping() const { return BodyDef::linearDamping; }
    void setLinearDamping(float d);

    /// A force (mass * units / s^2) at the centre of mass, for the next step only.
    void addForce(Vec2 force);
    /// A force at a world point, for the next step only.
    void addForceAtPosition(Vec2 force, Vec2 worldPoint);
    /// Changes the velocity at once by impulse / mass.
    void addImpulse(Vec2 impulse);
    /// Changes the angular velocity at once (mass * units^2 * degrees / s).
    void addAngularImpulse(float impulse);

    bool isAwake() const;
    void wakeUp();
    /// In physics now: enabled, its object active and the world installed.
    bool inPhysics() const { return rec_ != nullptr; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

    static void reflect();

private:
    friend class PhysicsWorld;
    physics_detail::BodyRec* liveRec();
    PhysicsWorld* world_ = nullptr;
    physics_detail::BodyRec* rec_ = nullptr;
};

}  // namespace eng
