#include "pins/SlideRail.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/render/shape_renderer.h"
#include "pins/KeyControl.h"
#include "pins/KeyMoveTarget.h"
#include "pins/PinShape.h"

void SlideRail::onStart() {
    auto* slide = getComponent<KeyMoveTarget>();
    if (built_ || !slide || !slide->point1 || !slide->point2 || !slide->keyobj) return;
    eng::GameObject& pin = slide->keyobj->gameObject();
    const std::optional<PinShape> shape = PinShape::of(pin);
    if (!shape) return;
    built_ = true;
    const eng::Vec2 a = slide->point1->transform().position().xy(), b = slide->point2->transform().position().xy();
    const eng::Vec2 span = b - a;
    const float travel = span.length();
    const eng::Vec2 axis = travel > 1e-4f ? span * (1.0f / travel) : shape->axis;
    const float angle = std::atan2(axis.y, axis.x) * 180.0f / eng::kPi;
    int order = 0;
    for (auto* sr : pin.getComponentsInChildren<eng::ShapeRenderer>()) order = std::max(order, sr->sortingOrder);

    // The rail: under the pin, as long as the pin's whole travel, a stop at each end.
    eng::GameObject* rail = engine().createObject(pin.name + "Rail", pin.parent());
    rail->transform().setPosition({(a + b) * 0.5f, pin.transform().position().z + 0.01f});
    rail->transform().setRotation(angle);
    auto* r = rail->addComponent<eng::ShapeRenderer>();
    r->style = "rail";
    r->size = {travel + shape->halfLength * 2 + shape->halfThickness * 2, shape->halfThickness * 5};
    r->sortingOrder = order - 1;

    // The grip: a plate with an arrow head at each end, riding in the middle of the pin.
    eng::GameObject* grip = engine().createObject("SlideGrip", &pin);
    const eng::Vec3 sc = pin.transform().lossyScale();
    const eng::Vec2 inv{1 / std::max(std::fabs(sc.x), 1e-4f), 1 / std::max(std::fabs(sc.y), 1e-4f)};
    grip->transform().setLocalPosition({pin.transform().inverseTransformPoint(shape->centre), -0.01f});
    auto* g = grip->addComponent<eng::ShapeRenderer>();
    g->style = "slideGrip";
    const eng::Vec2 localAxis = pin.transform().inverseTransformPoint(shape->centre + axis) -
                                pin.transform().inverseTransformPoint(shape->centre);
    const bool alongX = std::fabs(localAxis.x * sc.x) >= std::fabs(localAxis.y * sc.y);
    const eng::Vec2 world{std::min(1.0f, shape->halfLength * 1.2f), shape->halfThickness * 4.2f};
    g->size = alongX ? eng::Vec2{world.x * inv.x, world.y * inv.y} : eng::Vec2{world.y * inv.x, world.x * inv.y};
    g->sortingOrder = order + 1;
}
