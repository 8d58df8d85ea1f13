#include "materials/GasControl.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/rigid_body.h"

namespace {

// Uniform in [lo, hi] with both ends reachable, as the clouds' size and weight ranges are meant.
float rangeInclusive(eng::Random& r, float lo, float hi) { return r.range(lo, std::nextafter(hi, hi + 1.0f)); }

}  // namespace

void GasControl::onStart() {
    auto& rnd = engine().random();
    ranGas = rangeInclusive(rnd, 1.5f, 3.0f);
    ri2d = getComponent<eng::RigidBody>();
    if (ri2d) ri2d->setGravityScale(isGravity ? 0.0f : rangeInclusive(rnd, 0.05f, 0.15f));
    transform().setLocalScale({ranGas, ranGas, ranGas});
}

void GasControl::onUpdate() {
    const float dt = eng::deltaTime();
    auto push = [this](float size) {
        if (ri2d) ri2d->addForce(transform().up() * size);
    };
    if (isGravity) {
        push(kPushWeightless);
        if (timeFly > 0) {
            timeFly -= dt;
            // Tumbling turns the push with it: the cloud wanders in the last seconds.
            if (timeFly <= kBurstWindow) transform().setRotation(static_cast<float>(engine().random().range(0, 360)));
        }
    } else if (timeFly > 0) {
        timeFly -= dt;
        if (timeFly <= kBurstWindow) push(kPushSinking);
    }
    if (timeFly <= 0) timeFly = static_cast<float>(engine().random().range(3, 8));
}
