/*
 * Overwrites its object's tag at start, so SwipeControl accepts rightward travel.
 */
#include "pins/Test.h"

#include "level/Tags.h"

void Test::onStart() { gameObject().tag = tags::kKeyRight; }
