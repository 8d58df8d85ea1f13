/*
 * Turns a pin's drawing into a world-space bar and optional ring, then measures how far a point
 * lies from them. The drawing is searched for in the pin's subtree, and its size, offset, scale
 * and rotation give the shape. The result is a plain copy that does not follow the pin when it
 * moves later.
 */
#include "pins/PinShape.h"

#include <algorithm>
#include <cmath>

#include "engine/core/object.h"
#include "engine/render/shape_renderer.h"
#include "looks/pin_proportions.h"

const eng::ShapeRenderer* PinShape::drawingOf(eng::GameObject& pin) {
    const eng::ShapeRenderer* found = nullptr;
    pin.forEachInSubtree([&](eng::GameObject& o) {
        // Returning from the callback does not end the walk, so this keeps the first match from
        // being replaced.
        if (found) return;
        for (const auto& c : o.components()) {
            auto* sr = dynamic_cast<const eng::ShapeRenderer*>(c.get());
            if (sr && sr->style == "pin") {
                found = sr;
                return;
            }
        }
    });
    return found;
}

std::optional<PinShape> PinShape::of(eng::GameObject& pin) {
    const eng::ShapeRenderer* sr = drawingOf(pin);
    if (!sr) return std::nullopt;
    return of(*sr);
}

PinShape PinShape::of(const eng::ShapeRenderer& drawing) {
    const eng::ShapeRenderer* sr = &drawing;
    const eng::Transform& t = sr->transform();
    const eng::Vec3 s3 = t.lossyScale();
    // Drawn in a frame that turns with the object but does not scale: the scale goes into the
    // bar's size, so the ring stays round.
    const eng::Vec2 size{std::fabs(sr->size.x * s3.x), std::fabs(sr->size.y * s3.y)};
    // Unlike the size, the offset keeps the sign of the scale, so a mirrored pin has its bar on
    // the mirrored side.
    const eng::Vec2 localCentre{sr->offset.x * s3.x, sr->offset.y * s3.y};
    const bool alongX = size.x >= size.y;
    PinShape p;
    p.centre = t.position().xy() + eng::rotate(localCentre, t.rotation());
    const float dir = sr->handleEnd < 0 ? -1.0f : 1.0f;
    p.axis = eng::rotate(alongX ? eng::Vec2{dir, 0} : eng::Vec2{0, dir}, t.rotation());
    p.halfLength = (alongX ? size.x : size.y) * 0.5f;
    // The floor keeps a bar of zero thickness from giving a ring of zero size.
    p.halfThickness = std::max(alongX ? size.y : size.x, 1e-3f) * 0.5f;
    if (sr->handleEnd != 0) {
        const float ring = p.halfThickness * 2 * looks::pin::kRingSize;
        p.hasRing = true;
        p.ringCentre = p.centre + p.axis * (p.halfLength + ring * looks::pin::kRingOffset);
        p.ringRadius = ring * looks::pin::kRingOuter;
    }
    return p;
}

float PinShape::distanceTo(eng::Vec2 q) const {
    const eng::Vec2 d = q - centre;
    const eng::Vec2 across{-axis.y, axis.x};
    // How far the point lies beyond the bar along and across it, 0 when within. With half sizes 2
    // and 0.1, a point 2.3 along and 0.5 across gives 0.3 and 0.4, so the distance is 0.5.
    const float a = std::max(std::fabs(dot(d, axis)) - halfLength, 0.0f);
    const float b = std::max(std::fabs(dot(d, across)) - halfThickness, 0.0f);
    float best = std::sqrt(a * a + b * b);
    if (hasRing) best = std::min(best, std::max((q - ringCentre).length() - ringRadius, 0.0f));
    return best;
}
