/*
 * Flips the setting through ScreenShake, then picks the matching picture; enabling picks again
 * because another switch may have changed the record.
 */
#include "frontend/ReduceMotionSwitch.h"

#include "data/DataParam.h"
#include "frontend/ScreenShake.h"

void ReduceMotionSwitch::Toggle() {
    ScreenShake::switchReduceMotion();
    Refresh();
}

void ReduceMotionSwitch::Refresh() {
    const bool reduced = DataParam::reduceMotion != 0;
    if (onMotion) onMotion->setActive(!reduced);
    if (offMotion) offMotion->setActive(reduced);
}

void ReduceMotionSwitch::onEnable() { Refresh(); }
