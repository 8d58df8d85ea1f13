/*
 * Keeps a renderer's membership in the camera module in step with its being enabled, and works out
 * the box used by the view test.
 */
#include "engine/render/renderer.h"

#include "engine/render/camera_system.h"

namespace eng {

Renderer::~Renderer() {
    if (listedIn_) listedIn_->rendererDisabled(*this);
}

void Renderer::onEnable() {
    if (CameraSystem* cs = engine().module<CameraSystem>()) cs->rendererEnabled(*this);
}

void Renderer::onDisable() {
    if (listedIn_) listedIn_->rendererDisabled(*this);
}

Bounds Renderer::localBounds() const {
    Vec2 half{size.x * 0.5f, size.y * 0.5f};
    return {offset - half, offset + half};
}

Bounds Renderer::worldBounds() const {
    const Bounds lb = localBounds();
    const Transform& t = transform();
    // All four corners are needed: under rotation any of them may be the outermost.
    Vec2 first = t.transformPoint(lb.min);
    Bounds out{first, first};
    out.encapsulate(t.transformPoint({lb.max.x, lb.min.y}));
    out.encapsulate(t.transformPoint(lb.max));
    out.encapsulate(t.transformPoint({lb.min.x, lb.max.y}));
    return out;
}

}  // namespace eng
