/*
 * Makes the pin components known to the engine's reflection registry by name, with the fields and
 * operations that can be reached through it for those that list some. The strings are separate
 * from the C++ identifiers, so renaming a member leaves its registered name as it was.
 */
#include "engine/anim/animator.h"
#include "engine/core/reflect.h"
#include "game_registry.h"
#include "pins/KeyControl.h"
#include "pins/KeyMoveTarget.h"
#include "pins/SlideRail.h"
#include "pins/SwipeControl.h"
#include "pins/Test.h"

// Registers this subsystem's component types with the reflection registry.
void registerPinsComponents() {
    eng::registry()
        .component<SwipeControl>("SwipeControl")
        .field("startPos", &SwipeControl::startPos)
        .field("endPos", &SwipeControl::endPos)
        .field("trailSwipe", &SwipeControl::trailSwipe)
        .op("SwipeMove", &SwipeControl::SwipeMove);
    eng::registry()
        .component<KeyControl>("KeyControl")
        .field("allAnim", &KeyControl::allAnim)
        .field("canMove", &KeyControl::canMove)
        .field("isKeyPov", &KeyControl::isKeyPov)
        .op("CheckKeyPriority", &KeyControl::CheckKeyPriority);
    eng::registry()
        .component<KeyMoveTarget>("KeyMoveTarget")
        .field("point1", &KeyMoveTarget::point1)
        .field("point2", &KeyMoveTarget::point2)
        .field("keyobj", &KeyMoveTarget::keyobj);
    // Registered by name alone, since neither this type nor Test has public data members.
    eng::registry().component<SlideRail>("SlideRail");
    eng::registry().component<Test>("Test");
}
