#include "engine/physics/fluid_emitter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/reflect.h"
#include "engine/core/threads.h"
#include "engine/core/worker.h"
#include "engine/physics/circle_collider.h"

namespace eng {

namespace {
// A small fixed hash, so that filling a region does not draw on the game's random numbers.
float jitterOf(std::uint32_t i, std::uint32_t axis) {
    std::uint32_t h = i * 0x9E3779B1u ^ (axis + 1) * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return static_cast<float>(h & 0xFFFFu) / 65535.0f * 2.0f - 1.0f;
}
}  // namespace

struct FluidEmitter::Ahead {
    std::atomic<bool> done{false};
    std::shared_ptr<const Asset> from;
    std::vector<BuiltTrees> built;
    size_t taken = 0;
    /// The resources' cache generation when `from` was last found to be the cached template.
    std::optional<unsigned> checkedAt;
};

void FluidEmitter::onCreate() {
    // An emitter arrives with its template's instance and fills on the next frame; without threads the
    // particles would be built in this frame instead.
    if (!kThreadsAvailable || !fillOnStart || count <= 0 || particleTemplate.empty()) return;
    auto* jobs = engine().module<BackgroundJobs>();
    // The worker builds from the cached template (read ahead with the scene, as a rule).
    if (!jobs || !engine().resources().load(particleTemplate)) return;
    auto ahead = std::make_shared<Ahead>();
    ahead_ = ahead;
    const int n = std::min(count, kMaxParticles);
    jobs->worker().post([ahead, n, path = particleTemplate, &resources = engine().resources()] {
        ahead->built.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            BuiltTrees b = resources.buildAhead(path, ahead->from);
            // One that fails is built again on the main thread, which reports it.
            if (!b.ok() || b.trees.size() != 1) break;
            b.prepare();
            ahead->built.push_back(std::move(b));
        }
        ahead->done.store(true);
    });
}

void FluidEmitter::onDestroy() {
    // What is being built goes here, with the emitter, not on the worker.
    if (ahead_ && !ahead_->done.load())
        if (auto* jobs = engine().module<BackgroundJobs>()) jobs->worker().flush();
    ahead_.reset();
}

GameObject* FluidEmitter::takeBuilt(GameObject* under) {
    if (!ahead_ || !ahead_->done.load()) return nullptr;
    Ahead& a = *ahead_;
    Resources& res = engine().resources();
    // Built from the template as it is cached now, as instantiate would build it. Looked up again
    // only when the cache may have changed, not once per particle.
    if (a.checkedAt != res.cacheGeneration()) {
        a.checkedAt = res.cacheGeneration();
        if (a.from != res.load(particleTemplate)) a.taken = a.built.size();
    }
    if (a.taken >= a.built.size()) {
        dropAhead();
        return nullptr;
    }
    BuiltTrees& b = a.built[a.taken++];
    b.report();
    GameObject* p = engine().attach(std::move(b.trees.front()), under);
    if (a.taken == a.built.size()) dropAhead();
    return p;
}

void FluidEmitter::dropAhead() {
    // What is left of the builds (their file names and messages) is freed on the worker, not in
    // the frame that fills.
    if (auto* jobs = engine().module<BackgroundJobs>(); jobs && ahead_ && ahead_->done.load())
        jobs->worker().post([spent = std::move(ahead_)] {});
    ahead_.reset();
}

GameObject* FluidEmitter::make(Vec2 worldPos) {
    GameObject* under = holder();
    // A recycled particle first.
    while (!pool_.empty()) {
        GameObject* p = pool_.back().get();
        pool_.pop_back();
        if (!p || p->isDestroyPending()) continue;
        if (p->parent() != under) p->setParent(under, false);
        p->transform().setPosition({worldPos, p->transform().position().z});
        p->setActive(true);
        return p;
    }
    GameObject* p = nullptr;
    if (factory_) {
        p = factory_(engine(), worldPos, under);
    } else if (!particleTemplate.empty()) {
        p = takeBuilt(under);
        if (!p) p = engine().resources().instantiate(particleTemplate, under);
        if (p) p->transform().setPosition({worldPos, p->transform().position().z});
    } else {
        log::error("FluidEmitter on '" + gameObject().name + "': no particleTemplate");
        return nullptr;
    }
    if (!p) return nullptr;
    if (radius > 0) {
        if (auto* c = p->getComponentInChildren<CircleCollider>()) c->setRadius(radius);
    }
    made_.emplace_back(p);
    return p;
}

GameObject* FluidEmitter::spawn(Vec2 worldPos) {
    GameObject* p = make(worldPos);
    if (p && radius_ <= 0) {
        if (auto* c = p->getComponentInChildren<CircleCollider>()) {
            Vec3 s = c->transform().lossyScale();
            radius_ = c->radius() * std::max(std::fabs(s.x), std::fabs(s.y));
        }
    }
    return p;
}

int FluidEmitter::fill() {
    if (count <= 0) return 0;
    int wanted = count;
    if (wanted > kMaxParticles) {
        log::error("FluidEmitter on '" + gameObject().name + "': count " + std::to_string(count) +
                   " is more than the " + std::to_string(kMaxParticles) + " particles one emitter may make; making " +
                   std::to_string(kMaxParticles));
        wanted = kMaxParticles;
    }
    const Vec3 ls = transform().lossyScale();
    const Vec2 centre = transform().transformPoint(regionOffset);
    const Vec2 size{std::fabs(regionSize.x * ls.x), std::fabs(regionSize.y * ls.y)};
    const Vec2 low{centre.x - size.x * 0.5f, centre.y - size.y * 0.5f};

    made_.reserve(made_.size() + static_cast<size_t>(wanted));
    holder()->reserveChildren(static_cast<size_t>(wanted));
    // The first particle tells the radius when the template gives it.
    if (radius > 0) radius_ = radius;
    GameObject* first = spawn(low);
    if (!first) return 0;
    const float r = radius_ > 0 ? radius_ : 0.05f;
    const float spacing = 2.0f * r * 1.02f;
    // In float first: a vast region or a tiny radius must not overflow the int.
    const float across = size.x / spacing;
    const int cols = across >= 1 ? static_cast<int>(std::min(across, 1.0e6f)) : 1;
    const float x0 = low.x + (size.x - spacing * static_cast<float>(cols - 1)) * 0.5f;
    const float y0 = low.y + r;
    const float jit = std::clamp(jitter, 0.0f, 0.5f) * r;
    auto at = [&](int i) {
        const int col = i % cols, row = i / cols;
        const auto u = static_cast<std::uint32_t>(i);
        return Vec2{x0 + spacing * static_cast<float>(col) + jit * jitterOf(u, 0) * 0.5f,
                    y0 + spacing * static_cast<float>(row) + jit * jitterOf(u, 1) * 0.5f};
    };
    first->transform().setPosition({at(0), first->transform().position().z});
    int made = 1;
    for (int i = 1; i < wanted; ++i)
        if (spawn(at(i))) ++made;
    return made;
}

void FluidEmitter::recycle(GameObject* particle) {
    if (!particle) return;
    for (auto& m : made_)
        if (m.get() == particle) {
            particle->setActive(false);
            for (auto& p : pool_)
                if (p.get() == particle) return;
            pool_.emplace_back(particle);
            return;
        }
}

void FluidEmitter::clear() {
    for (auto& m : made_)
        if (GameObject* p = m.get()) engine().destroy(p);
    made_.clear();
    pool_.clear();
}

std::vector<GameObject*> FluidEmitter::particles() const {
    std::vector<GameObject*> out;
    for (auto& m : made_)
        if (GameObject* p = m.get(); p && !p->isDestroyPending()) out.push_back(p);
    return out;
}

int FluidEmitter::activeCount() const {
    int n = 0;
    for (auto& m : made_)
        if (GameObject* p = m.get(); p && !p->isDestroyPending() && p->activeSelf()) ++n;
    return n;
}

void FluidEmitter::onStart() {
    if (fillOnStart && made_.empty()) fill();
}

void FluidEmitter::reflect() {
    registry()
        .component<FluidEmitter>("FluidEmitter")
        .field("particleTemplate", &FluidEmitter::particleTemplate)
        .field("count", &FluidEmitter::count)
        .field("radius", &FluidEmitter::radius)
        .field("regionOffset", &FluidEmitter::regionOffset)
        .field("regionSize", &FluidEmitter::regionSize)
        .field("parent", &FluidEmitter::parent)
        .field("fillOnStart", &FluidEmitter::fillOnStart)
        .field("jitter", &FluidEmitter::jitter)
        .op("Fill", [](FluidEmitter& e) { e.fill(); })
        .op("Clear", &FluidEmitter::clear);
}

}  // namespace eng
