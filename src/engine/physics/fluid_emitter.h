#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

// Fills a box region with small circle particles, each its own object made from a template
// (so each carries its own components). Particles are children of `parent`, or of the
// emitter when it is empty. Particles handed back with recycle() are reused by later spawns.
class FluidEmitter : public Component {
public:
    /// Makes one particle object at a world point under a parent, or returns nullptr.
    /// Tests and benchmarks use it to make particles without content files.
    using Factory = std::function<GameObject*(Engine& engine, Vec2 worldPos, GameObject* parent)>;

    // ---- content fields
    std::string particleTemplate;  ///< resource path, e.g. "Prefab/WaterParticle"
    int count = 0;                 ///< particles made by fill(), at most kMaxParticles
    /// About ten times a full map's emitter: more would stall the frame loop.
    static constexpr int kMaxParticles = 1000;
    float radius = 0;              ///< > 0 sets each particle's circle radius; 0 keeps the template's
    Vec2 regionOffset;             ///< region centre, in the emitter's local space
    Vec2 regionSize{1, 1};         ///< region width and height, in the emitter's local space
    GameObject* parent = nullptr;  ///< where particles go; nullptr: under the emitter
    bool fillOnStart = true;       ///< fill() in the start hook
    float jitter = 0.1f;           ///< random offset, as a fraction of the radius, so columns do not stack perfectly

    void setFactory(Factory f) { factory_ = std::move(f); }

    /// Makes `count` particles in the region, row by row from the bottom; rows continue
    /// above the region when it is too small. Returns how many were made.
    int fill();
    /// One particle at a world point (a recycled one first). nullptr when the template is missing.
    GameObject* spawn(Vec2 worldPos);
    /// Deactivates a particle of this emitter and keeps it for reuse.
    void recycle(GameObject* particle);
    /// Destroys every particle made so far.
    void clear();

    /// Particles made and not destroyed (active or kept for reuse).
    std::vector<GameObject*> particles() const;
    int activeCount() const;
    /// The radius particles get: the field, or the first particle's circle collider (world units).
    float particleRadius() const { return radius_; }

    /// Starts building the particles the start will fill with, off the main thread.
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;
    static void reflect();

private:
    // Particles of the template built ahead (on the engine's background jobs), so that the start
    // only attaches them.
    struct Ahead;
    GameObject* make(Vec2 worldPos);
    GameObject* takeBuilt(GameObject* under);
    /// The object particles are made under: `parent`, or the emitter's own.
    GameObject* holder() { return parent ? parent : &gameObject(); }
    void dropAhead();
    std::shared_ptr<Ahead> ahead_;
    Factory factory_;
    std::vector<Ref<GameObject>> made_;
    std::vector<Ref<GameObject>> pool_;
    float radius_ = 0;
};

}  // namespace eng
