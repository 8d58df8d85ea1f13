#pragma once
#include <functional>
#include <optional>

#include "engine/ui/widget.h"

// Layout arithmetic shared by the widgets and the UI module (not part of the public API).
namespace eng::ui_layout {

struct Frame {
    UiRect rect;  ///< reference pixels
    Vec2 scale;   ///< accumulated transform scale, passed on to the children
    Color tint;   ///< accumulated pose tint, passed on to the children
};

// An object's animated pose on top of its transform: an offset in reference pixels and a scale
// about its pivot, passed on to its children like the transform's, and a tint that multiplies
// the colours of everything drawn by it and its children.
struct Pose {
    Vec2 offset;
    Vec2 scale{1, 1};
    Color tint;
};
// Where poses come from (the drawing module reads the object's own animator); none by default.
using PoseSource = std::function<std::optional<Pose>(const GameObject&)>;
void setPoseSource(PoseSource source);

// The widget that holds the object's layout (its first), or nullptr.
const Widget* layoutOf(const GameObject& obj);
Frame referenceFrame();
// The object's frame inside its parent's.
Frame place(const Frame& parent, const GameObject& obj);
Frame frameOf(const GameObject& obj);

}  // namespace eng::ui_layout
