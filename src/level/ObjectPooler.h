#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/content/resources.h"
#include "engine/core/object.h"

// The play scene's pool of objects handed out by tag and made on demand from templates.
// A pooled object is free while it is inactive in the hierarchy; its user deactivating it
// is the only way back. Its object also parents the hero.
class ObjectPooler : public eng::Component {
public:
    struct ObjectPoolItem {
        std::int32_t amountToPool = 0;  // set in content; never read (no pre-creation, no cap)
        std::string objectToPool;       // template resource path; the template's tag is the key
        bool shouldExpand = false;      // requests may create new instances only when true
    };

    // The pool of the scene.
    static ObjectPooler* sharedInstance;

    std::vector<ObjectPoolItem> itemsToPool;  // in priority order
    // Every object the pool has made, in creation order; empty when the pool starts, only grows.
    // An entry reads null once something destroyed its object.
    std::vector<eng::Ref<eng::GameObject>> pooledObjects;

    // A free object with that tag, made from the first expandable item if none is free, or
    // nullptr. The object comes back inactive; the caller places and activates it. A new one goes
    // under `parent`, or under the pool's object when none is given.
    eng::GameObject* GetPooledObject(const std::string& tag, eng::GameObject* parent = nullptr);

    // Builds one more object with that tag off the main thread (the engine's background jobs),
    // for a GetPooledObject soon after: the frame that asks then only attaches it. Nothing when
    // one is free already, or without background jobs. What is built is the template's object
    // as GetPooledObject would make it; one that is not ready when asked for is not waited for.
    void buildAhead(const std::string& tag);

    // Objects built ahead for that tag and not handed out yet (done or still being built).
    int builtAheadCount(const std::string& tag) const;

    // The tag of an item's template ("" when it cannot be loaded).
    static std::string templateTag(const ObjectPoolItem& item);

    // Off the main thread, on a scene built ahead: reads the templates' tags.
    void prepare() override;
    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    // An item's object being built, or built, off the main thread.
    struct Ahead {
        std::string path;
        std::atomic<bool> done{false};
        std::shared_ptr<const eng::Asset> from;
        eng::BuiltTrees built;
    };
    const ObjectPoolItem* itemFor(const std::string& tag) const;
    bool hasFree(const std::string& tag) const;
    // An item's template tag, read once per template while the resource cache stays the same:
    // the pool is asked by tag at every spawn point's start.
    std::string_view tagOf(const ObjectPoolItem& item) const;
    std::string_view tagOf(const ObjectPoolItem& item, eng::Resources& resources) const;
    std::vector<std::shared_ptr<Ahead>> ahead_;
    struct KnownTag {
        std::string path, tag;
    };
    mutable std::vector<KnownTag> tags_;
    mutable const eng::Resources* tagsFrom_ = nullptr;
    mutable unsigned tagsGeneration_ = 0;
};
