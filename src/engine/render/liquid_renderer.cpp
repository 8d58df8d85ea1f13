/*
 * Sizes a fluid particle by one fallback order, its own radius, then the circle collider's, then
 * 0.1, and registers the component's fields by name.
 */
#include "engine/render/liquid_renderer.h"

#include <algorithm>
#include <cmath>

#include "engine/core/reflect.h"
#include "engine/physics/circle_collider.h"

namespace eng {

// The larger of the x and y scales applies, without its sign: radius 0.5 at scale (-2, 1) gives 1.
float LiquidRenderer::worldRadius() const {
    Vec3 s = transform().lossyScale();
    float k = std::max(std::fabs(s.x), std::fabs(s.y));
    if (radius > 0) return radius * k;
    if (auto* c = getComponent<CircleCollider>()) return c->radius() * k;
    return 0.1f * k;
}

Bounds LiquidRenderer::localBounds() const {
    float r = radius > 0 ? radius : 0.1f;
    if (radius <= 0)
        if (auto* c = getComponent<CircleCollider>()) r = c->radius();
    return {offset - Vec2{r, r}, offset + Vec2{r, r}};
}

void registerLiquidRenderer() {
    auto b = registry().component<LiquidRenderer>("LiquidRenderer");
    rendererFields(b);
    b.field("liquid", &LiquidRenderer::liquid).field("radius", &LiquidRenderer::radius);
}

}  // namespace eng
