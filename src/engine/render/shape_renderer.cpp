/*
 * Works out the local box of a shape and registers the shape's fields by name. localBounds tries
 * the object's colliders first, then a polygon's points, and last the base class's bounds, so a
 * source with nothing to offer falls through to the next.
 */
#include "engine/render/shape_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"
#include "engine/physics/collider.h"

namespace eng {

Bounds ShapeRenderer::localBounds() const {
    if (fromCollider) {
        std::vector<ColliderShape> shapes;
        for (Collider* c : gameObject().getComponents<Collider>()) c->localShapes(shapes);
        bool any = false;
        Bounds b{};
        auto add = [&](Vec2 p) {
            if (!any)
                b = {p, p};
            else
                b.encapsulate(p);
            any = true;
        };
        for (const auto& s : shapes) {
            if (s.kind == ColliderShape::Kind::Circle) {
                // Two opposite corners of its square are enough to enclose a circle.
                add(s.centre - Vec2{s.radius, s.radius});
                add(s.centre + Vec2{s.radius, s.radius});
            } else {
                for (Vec2 p : s.points) add(p);
            }
        }
        if (any) {
            // Edge chains are drawn as thick lines: leave room for their width.
            float pad = std::max(outlineWidth, 0.12f);
            // An outlineWidth of 0.04 still gives a pad of 0.12, while 0.3 gives 0.3, added on
            // each side.
            return {b.min - Vec2{pad, pad}, b.max + Vec2{pad, pad}};
        }
    }
    // Fewer than three points enclose no area, so such a polygon gets the base bounds. The points
    // are relative to offset, which is added to each.
    if (shape == "polygon" && points.size() >= 3) {
        Bounds b{points[0] + offset, points[0] + offset};
        for (Vec2 p : points) b.encapsulate(p + offset);
        return b;
    }
    return Renderer::localBounds();
}

void registerShapeRenderer() {
    auto b = registry().component<ShapeRenderer>("ShapeRenderer");
    rendererFields(b);
    b.field("shape", &ShapeRenderer::shape)
        .field("style", &ShapeRenderer::style)
        .field("cornerRadius", &ShapeRenderer::cornerRadius)
        .field("points", &ShapeRenderer::points)
        .field("outlineColor", &ShapeRenderer::outlineColor)
        .field("outlineWidth", &ShapeRenderer::outlineWidth)
        .field("fromCollider", &ShapeRenderer::fromCollider)
        .field("handleEnd", &ShapeRenderer::handleEnd);
}

}  // namespace eng
