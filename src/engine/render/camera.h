#pragma once
#include "engine/core/engine.h"
#include "engine/render/bounds.h"

namespace eng {

// An orthographic 2D camera looking down the depth axis from its object's position
// (rotation is not used). The view is orthographicSize * 2 world units high and as wide as
// the screen's aspect makes it.
class Camera : public Component {
public:
    float orthographicSize = 5;  ///< half the view height, world units
    Color background{0, 0, 0, 1};
    int depth = 0;  ///< cameras draw in ascending depth
    /// World units added to the camera's position for drawing only (a shake): picking,
    /// screenToWorld, worldToScreen and the view test keep the still view.
    Vec2 drawOffset;

    /// The first active camera tagged "MainCamera", else the first active camera; nullptr if none.
    static Camera* main();  ///< of Engine::current()
    static Camera* main(const Engine& engine);

    Vec2 screenSize() const;    ///< pixels, from the Input module (720 x 1280 without one)
    float aspect() const;       ///< width / height
    Vec2 viewSize() const;      ///< world units
    Bounds viewBounds() const;  ///< the world box the camera sees

    /// Screen pixels (y up, origin bottom-left) to world units and back.
    Vec2 screenToWorld(Vec2 screen) const;
    Vec2 worldToScreen(Vec2 world) const;

    void onEnable() override;
    void onDisable() override;
};

}  // namespace eng
