#pragma once
#include "engine/core/object.h"

namespace eng {

// The root of a UI tree: its rect is the whole reference area (720 x 1280), fitted to the
// screen. Trees under canvases with a higher sortOrder draw above (and take the pointer
// before) those with a lower one; equal orders keep the scene's order.
class Canvas : public Component {
public:
    int sortOrder = 0;
};

}  // namespace eng
