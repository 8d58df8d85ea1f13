#include "engine/render/trail_renderer.h"

#include "engine/core/engine.h"
#include "engine/core/reflect.h"

namespace eng {

void TrailRenderer::onEnable() {
    Renderer::onEnable();
    points_.clear();
}

void TrailRenderer::record() {
    const double now = engine().time().time;
    while (!points_.empty() && now - points_.front().time > lifetime) points_.pop_front();
    Vec2 p = transform().position().xy();
    if (!points_.empty() && (p - points_.back().pos).length() < minSpacing) {
        points_.back().time = now;  // resting finger: keep the newest point fresh
        points_.back().pos = p;
        return;
    }
    points_.push_back({p, now});
    while (static_cast<int>(points_.size()) > std::max(2, maxPoints)) points_.pop_front();
}

Bounds TrailRenderer::localBounds() const {
    // The trail lies in world space around the object; the view test only needs a rough box.
    float h = width;
    return {offset - Vec2{h, h}, offset + Vec2{h, h}};
}

void registerTrailRenderer() {
    auto b = registry().component<TrailRenderer>("TrailRenderer");
    rendererFields(b);
    b.field("width", &TrailRenderer::width)
        .field("lifetime", &TrailRenderer::lifetime)
        .field("minSpacing", &TrailRenderer::minSpacing)
        .field("maxPoints", &TrailRenderer::maxPoints);
}

}  // namespace eng
