/*
 * Moves a released pin between two stops, one fixed step per frame. The pin's tag picks a row of a
 * table, and the row names the stop to head for and the tag to wear on arrival; that new tag
 * selects the opposite row at the next release. The rail drawing is laid out in prepare() and
 * handed over in onStart().
 */
#include "pins/KeyMoveTarget.h"

#include <string>

#include "level/LevelRules.h"
#include "level/Tags.h"
#include "pins/KeyControl.h"
#include "pins/SlideRail.h"

namespace {
struct SlideRow {
    const char* tag;
    bool towardSecond;  // toward point2, else point1
    const char* arrivalTag;
};
// Each arrival tag is the tag of the row leading back: "KeyRight" ends at point2 as "KeyLeft",
// which leads to point1.
constexpr SlideRow kRows[] = {
    {tags::kKeyRight, true, tags::kKeyLeft},
    {tags::kKeyLeft, false, tags::kKeyRight},
    {tags::kKeyTop, true, tags::kKeyBottom},
    {tags::kKeyBottom, false, tags::kKeyTop},
};

bool samePlace(eng::Vec3 a, eng::Vec3 b) { return (a - b).sqrLength() < KeyMoveTarget::kArrivedSqr; }
}  // namespace

void KeyMoveTarget::prepare() { railAhead_ = SlideRail::layOut(*this); }

void KeyMoveTarget::onStart() {
    auto* rail = getComponent<SlideRail>();
    if (!rail) rail = gameObject().addComponent<SlideRail>();
    // The rail takes these parts in its own onStart, so they must be handed over before that runs.
    if (railAhead_) rail->useLaidOut(std::move(railAhead_));
}

void KeyMoveTarget::onUpdate() {
    if (!keyobj || !keyobj->canMove || rules::outcomeKnown()) return;
    const std::string& tag = keyobj->gameObject().tag;
    for (const SlideRow& row : kRows) {
        if (tag != row.tag) continue;
        eng::GameObject* stop = row.towardSecond ? point2 : point1;
        if (!stop) return;
        const eng::Vec3 goal = stop->transform().position();
        const eng::Vec3 here = transform().position();
        if (samePlace(here, goal)) return;
        // Straight toward the stop in the plane, depth flattened to 0: a stop set at another
        // depth is reached in x and y but never counts as arrived.
        const eng::Vec3 flatHere{here.x, here.y, 0};
        const eng::Vec3 flatGoal{goal.x, goal.y, 0};
        transform().setPosition(eng::moveTowards(flatHere, flatGoal, kStep));
        if (samePlace(transform().position(), goal) && keyobj->canMove) {
            keyobj->canMove = false;
            keyobj->gameObject().tag = row.arrivalTag;
        }
        // `tag` refers to the live tag, which may just have changed. Without this return, a
        // "KeyRight" pin that arrived would match the "KeyLeft" row next and step back in the same
        // frame.
        return;
    }
}
