// Drawing between physics steps: each moving body's last two step poses, blended by how far
// the frame has come since the last step, so motion stays smooth at any frame rate.
#include <algorithm>
#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/render/draw_system.h"

namespace eng {

using gfx::Affine;

DrawSystem::StepPose DrawSystem::between(const StepPose& a, const StepPose& b, float t) {
    float turn = std::fmod(b.rotation - a.rotation, 360.0f);
    if (turn > 180) turn -= 360;
    if (turn < -180) turn += 360;
    return {a.position + (b.position - a.position) * t, a.rotation + turn * t};
}

namespace {
DrawSystem::StepPose poseOf(const Transform& t) { return {t.position().xy(), t.rotation()}; }
Affine affineOf(const DrawSystem::StepPose& p) {
    return Affine::translation(p.position) * Affine::rotation(p.rotation);
}
}  // namespace

void DrawSystem::fixedStep(float) {
    ++steps_;
    for (auto it = bodies_.begin(); it != bodies_.end();) {
        if (it->second.life.expired()) {
            it = bodies_.erase(it);
            continue;
        }
        BodyTrack& b = it->second;
        b.hasPrev = b.step == steps_ - 1;
        b.prev = b.cur;
        b.cur = poseOf(it->first->transform());
        b.step = steps_;
        ++it;
    }
}

Affine DrawSystem::smoothing(const GameObject& o, float alpha) {
    const GameObject* body = nullptr;
    for (const GameObject* g = &o; g; g = g->parent())
        if (auto* rb = g->getComponent<RigidBody>()) {
            if (rb->isDynamic()) body = g;
            break;
        }
    if (!body) return {};
    auto [it, added] = bodies_.try_emplace(body);
    BodyTrack& b = it->second;
    const StepPose now = poseOf(body->transform());
    if (added || b.life.expired()) {
        b = BodyTrack{body->lifeToken(), now, now, steps_, false};
        return {};
    }
    // A body moved by hand since its step (a teleport, a respawn) is drawn where it is.
    const bool stepped =
        (now.position - b.cur.position).sqrLength() < 1e-10f && std::fabs(now.rotation - b.cur.rotation) < 1e-4f;
    if (!b.hasPrev || b.step != steps_ || !stepped) return {};
    return affineOf(between(b.prev, b.cur, std::clamp(alpha, 0.0f, 1.0f))) * affineOf(b.cur).inverse();
}

}  // namespace eng
