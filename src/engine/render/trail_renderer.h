#pragma once
#include <deque>

#include "engine/render/renderer.h"

namespace eng {

// A fading ribbon behind its moving object (the finger trail): the object's recent world
// positions, drawn as a line that tapers from `width` at the newest point to nothing at the oldest.
// Starts empty each time it is shown.
//
//   { "type": "TrailRenderer", "width": 0.14, "lifetime": 0.25, "color": [1, 1, 1, 0.9] }
class TrailRenderer : public Renderer {
public:
    float width = 0.14f;       ///< world units at the newest point
    float lifetime = 0.25f;    ///< seconds a point stays
    float minSpacing = 0.02f;  ///< world units between recorded points
    int maxPoints = 32;

    struct Point {
        Vec2 pos;
        double time;  ///< game time it was recorded
    };
    const std::deque<Point>& points() const { return points_; }
    /// Records the object's position now and drops points older than lifetime.
    void record();

    Bounds localBounds() const override;
    void record(WorldRecorder& r) override { r.trail(*this); }
    void onEnable() override;
    void onUpdate() override { record(); }

private:
    std::deque<Point> points_;
};

void registerTrailRenderer();

}  // namespace eng
