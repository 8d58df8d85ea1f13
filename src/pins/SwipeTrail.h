#pragma once
#include <deque>

#include "engine/core/object.h"

// The finger trail: the world points the pointer passed through lately, oldest first. The
// swipe moves the trail's object and records each place; old points fade out, so a renderer
// can draw the trail as a tapering line. It starts empty each time it is shown.
class SwipeTrail : public eng::Component {
public:
    int maxPoints = 24;        // points kept at most
    float lifetime = 0.25f;    // seconds a point stays
    float minSpacing = 0.02f;  // world units between recorded points

    struct Point {
        eng::Vec2 pos;
        double time;  // game time it was recorded
    };
    const std::deque<Point>& points() const { return points_; }

    // Records where the pointer is now (closer than minSpacing to the last point: refreshes it).
    void addPoint(eng::Vec2 world);

    void onEnable() override { points_.clear(); }
    void onUpdate() override;

private:
    std::deque<Point> points_;
};
