#pragma once
// Inside the physics module only: the solid surfaces fast bodies must not pass through.
#include <box2d/box2d.h>

#include <vector>

namespace eng::physics_detail {

// The solid fixtures of static and kinematic bodies, in a tree of their own. A fast body's
// path is cast against it before and after every step; Box2D's world tree would make each
// of those casts test every particle of a pile along the way.
class SurfaceTree {
public:
    /// Returns the proxy, to be handed back to move() and remove().
    int add(b2Fixture* f);
    void remove(int proxy);
    /// After the fixture's body moved.
    void move(int proxy);

    struct Hit {
        b2Fixture* fixture = nullptr;
        float fraction = 1;
        b2Vec2 normal{0, 0};
        explicit operator bool() const { return fixture != nullptr; }
    };
    /// The first fixture along p1..p2 that `accept` takes (closest first).
    template <class Accept>
    Hit cast(b2Vec2 p1, b2Vec2 p2, Accept&& accept) const {
        struct Callback {
            const SurfaceTree& tree;
            Accept& accept;
            Hit hit;
            float RayCastCallback(const b2RayCastInput& in, int32 proxy) {
                auto* f = static_cast<b2Fixture*>(tree.tree_.GetUserData(proxy));
                if (!f->GetBody()->IsEnabled() || !accept(*f)) return -1;
                b2RayCastOutput out;
                if (!f->RayCast(&out, in, 0)) return -1;
                hit = {f, out.fraction, out.normal};
                return out.fraction;
            }
        } cb{*this, accept, {}};
        b2RayCastInput in;
        in.p1 = p1;
        in.p2 = p2;
        in.maxFraction = 1;
        tree_.RayCast(&cb, in);
        return cb.hit;
    }

private:
    static b2AABB boundsOf(const b2Fixture& f);
    b2DynamicTree tree_;
};

}  // namespace eng::physics_detail
