#pragma once
#include "engine/ui/widget.h"

// Layout arithmetic shared by the widgets and the UI module (not part of the public API).
namespace eng::ui_layout {

struct Frame {
    UiRect rect;  // reference pixels
    Vec2 scale;   // accumulated transform scale, passed on to the children
};

// The widget that holds the object's layout (its first), or nullptr.
const Widget* layoutOf(const GameObject& obj);
Frame referenceFrame();
// The object's frame inside its parent's.
Frame place(const Frame& parent, const GameObject& obj);
Frame frameOf(const GameObject& obj);

}  // namespace eng::ui_layout
