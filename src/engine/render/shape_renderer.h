#pragma once
#include <string>
#include <vector>

#include "engine/render/renderer.h"

namespace eng {

// A filled, optionally outlined shape in the object's space, in one of the game's looks.
//
//   { "type": "ShapeRenderer", "shape": "roundBox", "size": [2, 0.4], "cornerRadius": 0.1,
//     "style": "wall", "color": [1, 1, 1, 1], "outlineColor": [0, 0, 0, 1], "outlineWidth": 0.04,
//     "sortingOrder": 0 }
//
// shape: "box", "roundBox", "circle" (an ellipse when size.x != size.y), "capsule" (round ends on
// the longer axis), "polygon" (`points`, local). With fromCollider the geometry comes from the
// object's colliders instead (box, circle and polygon colliders filled, edge chains drawn as thick
// lines of outlineWidth, 0.12 units when unset): map walls need no second description.
//
// style names a look in the looks library (see looks.h), which `color` tints (white keeps the
// look's own colours); "" or a style the library lacks is a plain fill in `color`.
// An outline with alpha 0 (the default) uses the style's own.
class ShapeRenderer : public Renderer {
public:
    std::string shape = "box";
    std::string style;
    float cornerRadius = 0.1f;       ///< roundBox, local units
    std::vector<Vec2> points;        ///< polygon, local units
    Color outlineColor{0, 0, 0, 0};  ///< alpha 0: the style's outline (none for plain)
    float outlineWidth = 0;          ///< local units; 0: the style's
    bool fromCollider = false;       ///< draw the object's collider shapes
    int handleEnd = 1;               ///< +1 handle at the positive end of the long axis, -1 negative, 0 none

    Bounds localBounds() const override;
    void record(WorldRecorder& r) override { r.shape(*this); }
};

void registerShapeRenderer();

}  // namespace eng
