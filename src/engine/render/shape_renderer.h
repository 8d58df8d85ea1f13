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
// style picks a finished look from the palette; `color` tints it (white keeps the palette's):
//   ""        plain fill in `color`
//   "wall"    sandstone block: dark rim, lit top edge, brick joints on large faces
//   "ground"  earth with a grass lip along the top
//   "stone"   grey rock with speckles
//   "gold"    a gold nugget/coin with a shine
//   "chest"   a wooden treasure chest with gold bands, filling size
//   "pin"     a steel rod along the longer axis with a grip ring at the handle end
//   "gas"     a soft drifting cloud (puffs churn slowly)
//   "glass"   a pale see-through container face
// An outline with alpha 0 (the default) uses the style's own.
class ShapeRenderer : public Renderer {
public:
    std::string shape = "box";
    std::string style;
    float cornerRadius = 0.1f;       // roundBox, local units
    std::vector<Vec2> points;        // polygon, local units
    Color outlineColor{0, 0, 0, 0};  // alpha 0: the style's outline (none for plain)
    float outlineWidth = 0;          // local units; 0: the style's
    bool fromCollider = false;       // draw the object's collider shapes
    int handleEnd = 1;               // "pin": +1 grip at the positive end of the long axis, -1 negative, 0 none

    Bounds localBounds() const override;
};

void registerShapeRenderer();

}  // namespace eng
