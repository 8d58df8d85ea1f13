/*
 * Finds the main camera and converts between screen pixels and world units. View size, view box
 * and both conversions are worked out on each call from orthographicSize, the object's position
 * and the current screen size, so no cached value can go stale after a move or resize.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/input/input.h"
#include "engine/render/camera_system.h"

namespace eng {

Camera* Camera::main() {
    Engine* e = Engine::current();
    return e ? main(*e) : nullptr;
}

Camera* Camera::main(const Engine& engine) {
    // With the module present its answer is final, even nullptr; the scene is not searched then.
    if (CameraSystem* cs = engine.module<CameraSystem>()) return cs->mainCamera();
    // Without the module (bare engines in tools), look the scene over.
    std::vector<Camera*> all;
    engine.forEachRoot([&](GameObject& r) {
        for (Camera* c : r.getComponentsInChildren<Camera>())
            if (c->enabled()) all.push_back(c);
    });
    for (Camera* c : all)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return all.empty() ? nullptr : all.front();
}

Vec2 Camera::screenSize() const {
    if (Input* in = engine().module<Input>()) return in->screenSize();
    return {720, 1280};
}

float Camera::aspect() const {
    Vec2 s = screenSize();
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Vec2 Camera::viewSize() const {
    float h = orthographicSize * 2;
    return {h * aspect(), h};
}

Bounds Camera::viewBounds() const {
    Vec2 c = transform().position().xy();
    Vec2 half = viewSize() * 0.5f;
    return {c - half, c + half};
}

// One scale serves both axes. At size 5 on 720 x 1280 a pixel is 10 / 1280 units, so the top right
// corner lies (2.8125, 5) from the camera.
Vec2 Camera::screenToWorld(Vec2 screen) const {
    Vec2 s = screenSize();
    float unitsPerPixel = s.y > 0 ? orthographicSize * 2 / s.y : 0;
    return transform().position().xy() + (screen - s * 0.5f) * unitsPerPixel;
}

Vec2 Camera::worldToScreen(Vec2 world) const {
    Vec2 s = screenSize();
    // A size of zero or less gives scale 0, which puts every point at the screen's centre instead
    // of dividing by zero.
    float pixelsPerUnit = orthographicSize > 0 ? s.y / (orthographicSize * 2) : 0;
    return s * 0.5f + (world - transform().position().xy()) * pixelsPerUnit;
}

void Camera::onEnable() {
    if (auto* cs = engine().module<CameraSystem>()) cs->cameraEnabled(*this);
}

void Camera::onDisable() {
    if (auto* cs = engine().module<CameraSystem>()) cs->cameraDisabled(*this);
}

}  // namespace eng
