#include "levelcheck/pin_view.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/shape_renderer.h"
#include "level/MapController.h"
#include "pins/KeyControl.h"

namespace levelcheck {

// Where a pin is drawn: its rod and the grip ring beyond the handle end, as the pin look draws
// them (the rod along the longer axis of the scaled shape, the ring 1.45 rod widths across, set
// off three quarters of that beyond the end), in world units.
std::vector<eng::Vec2> drawnPinOutline(eng::GameObject& pin) {
    std::vector<eng::Vec2> out;
    auto* look = pin.getComponent<eng::ShapeRenderer>();
    if (!look || look->style != "pin") return out;
    const eng::Vec3 sc = pin.transform().lossyScale();
    const eng::Vec2 size{std::fabs(look->size.x * sc.x), std::fabs(look->size.y * sc.y)};
    const bool alongX = size.x >= size.y;
    const float len = alongX ? size.x : size.y, thick = std::max(alongX ? size.y : size.x, 1e-3f);
    const eng::Vec2 axis = alongX ? eng::Vec2{1, 0} : eng::Vec2{0, 1};
    std::vector<eng::Vec2> local = {
        {-size.x / 2, -size.y / 2}, {size.x / 2, -size.y / 2}, {size.x / 2, size.y / 2}, {-size.x / 2, size.y / 2}};
    if (look->handleEnd != 0) {
        const float dir = look->handleEnd > 0 ? 1.0f : -1.0f;
        const float ring = thick * 1.45f;
        const eng::Vec2 c = axis * (dir * (len * 0.5f + ring * 0.75f));
        // The ring's stroke reaches past its middle radius by half its width and the outline.
        const float reach = ring * 0.72f + ring * 0.25f + thick * 0.3f;
        for (eng::Vec2 d : {eng::Vec2{-1, -1}, eng::Vec2{1, -1}, eng::Vec2{1, 1}, eng::Vec2{-1, 1}})
            local.push_back(c + d * reach);
    }
    const float a = pin.transform().rotation() * 3.14159265f / 180.0f;
    const float ca = std::cos(a), sa = std::sin(a);
    const eng::Vec2 at = pin.transform().position().xy();
    for (eng::Vec2 q : local) out.push_back(at + eng::Vec2{q.x * ca - q.y * sa, q.x * sa + q.y * ca});
    return out;
}

// The pins of the map in play whose rod or ring is not wholly on the screen, with how far out.
std::vector<std::string> pinsOutOfView(eng::Engine& engine) {
    std::vector<std::string> out;
    eng::Camera* cam = eng::Camera::main(engine);
    if (!cam || !MapController::Instance) return out;
    const eng::Vec2 screen = cam->screenSize();
    MapController::Instance->gameObject().forEachInSubtree([&](eng::GameObject& o) {
        if (!o.getComponent<KeyControl>() || !o.activeInHierarchy()) return;
        float worst = 0;
        for (eng::Vec2 w : drawnPinOutline(o)) {
            const eng::Vec2 s = cam->worldToScreen(w);
            worst = std::max({worst, -s.x, s.x - screen.x, -s.y, s.y - screen.y});
        }
        if (worst > 0.5f)
            out.push_back(o.name + " (" + std::to_string(static_cast<int>(std::ceil(worst))) + " px out)");
    });
    return out;
}

}  // namespace levelcheck
