#include "pins/SwipeTrail.h"

#include "engine/core/engine.h"

void SwipeTrail::addPoint(eng::Vec2 world) {
    const double now = engine().time().time;
    if (!points_.empty() && (points_.back().pos - world).sqrLength() < minSpacing * minSpacing) {
        points_.back().time = now;
        return;
    }
    points_.push_back({world, now});
    while (maxPoints > 0 && static_cast<int>(points_.size()) > maxPoints) points_.pop_front();
}

void SwipeTrail::onUpdate() {
    const double now = engine().time().time;
    // Keep the newest point while the finger rests, so a still finger still shows a dot.
    while (points_.size() > 1 && now - points_.front().time > lifetime) points_.pop_front();
}
