/*
 * Builds the two drawings that mark a sliding pin: a rail along its travel and a grip that rides
 * on it. layOut() measures the map and makes both objects detached, and onStart() gives them their
 * renderers and attaches them. Since the layout may be made well before the start, it carries a
 * record of everything it was measured from. stillFits() compares that record with the present
 * map, and any difference makes onStart() lay out afresh.
 */
#include "pins/SlideRail.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/core/engine.h"
#include "engine/render/shape_renderer.h"
#include "pins/KeyControl.h"
#include "pins/KeyMoveTarget.h"
#include "pins/PinShape.h"

namespace {

// The object and everything above it, as they stand, into `seen`.
void see(const eng::GameObject& from, std::vector<SlideRail::Parts::Seen>& seen) {
    for (const eng::GameObject* o = &from; o; o = o->parent()) {
        const eng::Transform& t = o->transform();
        seen.push_back({o, t.localPosition(), t.localScale(), t.localRotation()});
    }
}

}  // namespace

SlideRail::Parts::Parts() = default;
SlideRail::Parts::~Parts() = default;

bool SlideRail::Parts::stillFits(const KeyMoveTarget& slide) const {
    // layOut() gives no parts unless all three are set, so matching them also shows that the
    // slide's pointers are not null.
    if (slide.point1 != point1 || slide.point2 != point2 || slide.keyobj != keyobj) return false;
    // The life token is tested before the next check reads through `drawing`, which would dangle
    // if the drawing had been destroyed.
    if (drawingLife.expired() || &keyobj->gameObject() != pin || pin->parent() != railParent) return false;
    if (drawing->size != drawingSize || drawing->offset != drawingOffset || drawing->handleEnd != drawingHandleEnd)
        return false;
    // The same chains, object by object, each at its own place, and nothing above their tops: a
    // map laid out before it was attached is still at the top of its tree.
    size_t i = 0;
    auto same = [&](const eng::GameObject& from) {
        for (const eng::GameObject* o = &from; o; o = o->parent(), ++i) {
            if (i >= seen.size() || seen[i].object != o) return false;
            const eng::Transform& t = o->transform();
            if (t.localPosition() != seen[i].position || t.localScale() != seen[i].scale ||
                t.localRotation() != seen[i].rotation)
                return false;
        }
        return true;
    };
    // The three chains share one running index, so they must come in the order layOut() recorded
    // them. The final count refuses a record with entries left over, as when a chain has become
    // shorter.
    return same(*point1) && same(*point2) && same(drawing->gameObject()) && i == seen.size();
}

// Changes nothing in the scene: it reads the map and fills objects that are not attached yet.
// Returns nullptr when a stop, the pin or its "pin" drawing is lacking.
std::unique_ptr<SlideRail::Parts> SlideRail::layOut(const KeyMoveTarget& slide) {
    if (!slide.point1 || !slide.point2 || !slide.keyobj) return nullptr;
    eng::GameObject& pin = slide.keyobj->gameObject();
    const eng::ShapeRenderer* drawing = PinShape::drawingOf(pin);
    if (!drawing) return nullptr;
    const PinShape shape = PinShape::of(*drawing);
    auto parts = std::make_unique<Parts>();
    parts->point1 = slide.point1;
    parts->point2 = slide.point2;
    parts->keyobj = slide.keyobj;
    parts->pin = &pin;
    parts->railParent = pin.parent();
    parts->drawing = drawing;
    parts->drawingLife = drawing->lifeToken();
    parts->drawingSize = drawing->size;
    parts->drawingOffset = drawing->offset;
    parts->drawingHandleEnd = drawing->handleEnd;
    see(*slide.point1, parts->seen);
    see(*slide.point2, parts->seen);
    see(drawing->gameObject(), parts->seen);

    const eng::Vec2 a = slide.point1->transform().position().xy(), b = slide.point2->transform().position().xy();
    const eng::Vec2 span = b - a;
    const float travel = span.length();
    // Stops that nearly coincide give no usable direction, so the pin's own axis is used and the
    // division by a tiny length is avoided.
    const eng::Vec2 axis = travel > 1e-4f ? span * (1.0f / travel) : shape.axis;
    int order = 0;
    // The highest sorting order among the pin's drawings, or 0 if all are lower. With 7, the rail
    // gets 6 and the grip 8.
    for (auto* sr : pin.getComponentsInChildren<eng::ShapeRenderer>()) order = std::max(order, sr->sortingOrder);

    // The rail: under the pin, as long as the pin's whole travel, a stop at each end. It is placed
    // in the world once attached.
    parts->rail = std::make_unique<eng::GameObject>(pin.name + "Rail");
    parts->railPosition = {(a + b) * 0.5f, pin.transform().position().z + 0.01f};
    parts->railRotation = std::atan2(axis.y, axis.x) * 180.0f / eng::kPi;
    // Half a bar reaches past each stop, plus half a thickness as margin. A travel of 3 with half
    // sizes 1 and 0.1 gives a rail 5.2 long and 0.5 wide.
    parts->railSize = {travel + shape.halfLength * 2 + shape.halfThickness * 2, shape.halfThickness * 5};
    parts->railOrder = order - 1;

    // The grip: a plate with an arrow head at each end, riding in the middle of the pin.
    parts->grip = std::make_unique<eng::GameObject>("SlideGrip");
    const eng::Vec3 sc = pin.transform().lossyScale();
    // The grip will be a child of the pin and inherit its scale, so its world size is divided by
    // that scale: 1 unit under a scale of 2 becomes 0.5. The floor prevents division by zero.
    const eng::Vec2 inv{1 / std::max(std::fabs(sc.x), 1e-4f), 1 / std::max(std::fabs(sc.y), 1e-4f)};
    parts->gripLocalPosition = {pin.transform().inverseTransformPoint(shape.centre), -0.01f};
    // Subtracting two converted points cancels the pin's position and leaves only the direction.
    const eng::Vec2 localAxis = pin.transform().inverseTransformPoint(shape.centre + axis) -
                                pin.transform().inverseTransformPoint(shape.centre);
    // The local axis is scaled back before comparing, so an unevenly scaled pin is judged by its
    // world lengths.
    const bool alongX = std::fabs(localAxis.x * sc.x) >= std::fabs(localAxis.y * sc.y);
    // The length is capped at 1 unit: a half length of 0.5 gives 0.6, while 2 gives 1.
    const eng::Vec2 world{std::min(1.0f, shape.halfLength * 1.2f), shape.halfThickness * 4.2f};
    parts->gripSize =
        alongX ? eng::Vec2{world.x * inv.x, world.y * inv.y} : eng::Vec2{world.y * inv.x, world.x * inv.y};
    parts->gripOrder = order + 1;
    return parts;
}

void SlideRail::onStart() {
    auto* slide = getComponent<KeyMoveTarget>();
    // Taken out first, so parts laid out ahead are released even when the start returns early.
    std::unique_ptr<Parts> parts = std::move(ahead_);
    if (built_ || !slide) return;
    usedLaidOut_ = parts && parts->stillFits(*slide);
    if (!usedLaidOut_) parts = layOut(*slide);
    if (!parts) return;
    built_ = true;
    auto* r = parts->rail->addComponent<eng::ShapeRenderer>();
    r->style = "rail";
    r->size = parts->railSize;
    r->sortingOrder = parts->railOrder;
    auto* g = parts->grip->addComponent<eng::ShapeRenderer>();
    g->style = "slideGrip";
    g->size = parts->gripSize;
    g->sortingOrder = parts->gripOrder;
    eng::GameObject* rail = engine().attach(std::move(parts->rail), parts->railParent);
    // Set after attaching, so that the world place and angle hold under whatever transform the
    // parent has.
    rail->transform().setPosition(parts->railPosition);
    rail->transform().setRotation(parts->railRotation);
    eng::GameObject* grip = engine().attach(std::move(parts->grip), parts->pin);
    grip->transform().setLocalPosition(parts->gripLocalPosition);
}
