#pragma once
#include <vector>

#include "engine/core/object.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

class PhysicsWorld;
class RigidBody;
namespace physics_detail {
struct ColliderRec;
}

// What every collider shares; every default in one place.
struct ColliderDef {
    Vec2 offset;             ///< in the object's local space, scaled with it
    bool isTrigger = false;  ///< triggers report overlaps and never push
    float friction = 0.4f;
    float bounciness = 0;  ///< 0 = no bounce, 1 = full
    float density = 1;     ///< mass per square unit
};

// One piece of a collider's geometry in its object's local space (offset applied, the
// object's scale not yet): a circle, a convex or concave polygon, or an open or closed chain.
struct ColliderShape {
    enum class Kind { Circle, Polygon, Chain };
    Kind kind = Kind::Circle;
    Vec2 centre;               ///< circles
    float radius = 0;          ///< circles
    std::vector<Vec2> points;  ///< polygons and chains
    bool loop = false;         ///< chains: closed
};

// A solid or trigger shape on an object. Several may sit on one object; each can be
// switched off (setEnabled) and leaves physics with its object's deactivation.
// The object's lossy scale scales the shape.
class Collider : public Component, protected ColliderDef {
public:
    ~Collider() override;

    const ColliderDef& def() const { return *this; }

    bool isTrigger() const { return ColliderDef::isTrigger; }
    void setTrigger(bool t);
    Vec2 offset() const { return ColliderDef::offset; }
    void setOffset(Vec2 o);
    float friction() const { return ColliderDef::friction; }
    void setFriction(float f);
    float bounciness() const { return ColliderDef::bounciness; }
    void setBounciness(float b);
    float density() const { return ColliderDef::density; }
    void setDensity(float d);

    /// The body this collider moves with (on its object or a parent), or nullptr for static ones.
    RigidBody* attachedRigidBody() const;
    /// Has shapes in the physics world now.
    bool inPhysics() const;
    /// The world point lies inside (solid shapes only; chains contain nothing).
    bool overlapPoint(Vec2 worldPoint) const;

    /// Local geometry (see ColliderShape); the renderer's debug view reads it too.
    virtual void localShapes(std::vector<ColliderShape>& out) const = 0;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

protected:
    Collider() = default;
    explicit Collider(const ColliderDef& d) : ColliderDef(d) {}
    /// Geometry changed: physics rebuilds the shapes before the next step or cast.
    void shapeChanged();
    /// Registers the shared content fields on a concrete collider type.
    template <class T>
    static void reflectCommon(TypeBuilder<T>& b) {
        b.template field<Vec2>("offset", static_cast<Vec2 T::*>(static_cast<Vec2 Collider::*>(&ColliderDef::offset)))
            .template field<bool>("isTrigger",
                                  static_cast<bool T::*>(static_cast<bool Collider::*>(&ColliderDef::isTrigger)))
            .template field<float>("friction",
                                   static_cast<float T::*>(static_cast<float Collider::*>(&ColliderDef::friction)))
            .template field<float>("bounciness",
                                   static_cast<float T::*>(static_cast<float Collider::*>(&ColliderDef::bounciness)))
            .template field<float>("density",
                                   static_cast<float T::*>(static_cast<float Collider::*>(&ColliderDef::density)));
    }

private:
    friend class PhysicsWorld;
    PhysicsWorld* world_ = nullptr;
    physics_detail::ColliderRec* rec_ = nullptr;
};

}  // namespace eng
