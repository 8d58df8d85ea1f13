/*
 * Files fixtures in a dynamic tree by their bounds at the body's current transform, so move must
 * follow a body's motion before the tree is cast against again.
 */
#include "engine/physics/detail/surface_tree.h"

namespace eng::physics_detail {

b2AABB SurfaceTree::boundsOf(const b2Fixture& f) {
    b2AABB box;
    // Child 0 is the whole of a circle, polygon or edge shape; cast tests the same child.
    f.GetShape()->ComputeAABB(&box, f.GetBody()->GetTransform(), 0);
    return box;
}

int SurfaceTree::add(b2Fixture* f) {
    b2AABB box = boundsOf(*f);
    return tree_.CreateProxy(box, f);
}

void SurfaceTree::remove(int proxy) { tree_.DestroyProxy(proxy); }

void SurfaceTree::move(int proxy) {
    const auto* f = static_cast<const b2Fixture*>(tree_.GetUserData(proxy));
    tree_.MoveProxy(proxy, boundsOf(*f), b2Vec2_zero);  // a no-op while it stays inside its margin
}

}  // namespace eng::physics_detail
