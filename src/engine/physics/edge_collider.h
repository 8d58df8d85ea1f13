#pragma once
#include "engine/physics/collider.h"

namespace eng {

// A chain of line segments (ground lines, container walls), solid from both sides;
// "loop" joins the last point to the first. Encloses no area, so a ray starting on it
// does not count as inside.
class EdgeCollider : public Collider {
public:
    EdgeCollider() = default;
    explicit EdgeCollider(std::vector<Vec2> points, bool loop = false, const ColliderDef& d = {})
        : Collider(d), points_(std::move(points)), loop_(loop) {}

    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> pts);
    bool loop() const { return loop_; }
    void setLoop(bool l);

    void localShapes(std::vector<ColliderShape>& out) const override;
    static void reflect();

private:
    std::vector<Vec2> points_;
    bool loop_ = false;
};

}  // namespace eng
