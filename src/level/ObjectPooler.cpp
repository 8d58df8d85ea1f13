#include "level/ObjectPooler.h"

#include <algorithm>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"
#include "engine/core/threads.h"
#include "engine/core/worker.h"

ObjectPooler* ObjectPooler::sharedInstance = nullptr;

void ObjectPooler::onCreate() { sharedInstance = this; }

void ObjectPooler::onDestroy() {
    if (sharedInstance == this) sharedInstance = nullptr;
    // What is being built is not left to the worker: the objects go here, with the pool.
    const bool building = std::any_of(ahead_.begin(), ahead_.end(), [](const auto& a) { return !a->done.load(); });
    if (building)
        if (auto* jobs = engine().module<eng::BackgroundJobs>()) jobs->worker().flush();
    ahead_.clear();
}

void ObjectPooler::onStart() { pooledObjects.clear(); }

namespace {

std::string tagIn(eng::Resources& resources, const ObjectPooler::ObjectPoolItem& item) {
    if (item.objectToPool.empty()) return "";
    auto asset = resources.load(item.objectToPool);
    if (!asset || !asset->json.is_object()) return "";
    auto it = asset->json.find("tag");
    if (it == asset->json.end() || !it->is_string()) return "Untagged";
    return it->get<std::string>();
}

}  // namespace

std::string ObjectPooler::templateTag(const ObjectPoolItem& item) { return tagIn(eng::engine().resources(), item); }

void ObjectPooler::prepare() {
    // While the scene loads: the spawn points and the princess ask by tag in a map's first frames.
    eng::Engine* e = gameObject().engine();
    if (!e) return;
    for (const auto& item : itemsToPool)
        if (item.shouldExpand) tagOf(item, e->resources());
}

std::string_view ObjectPooler::tagOf(const ObjectPoolItem& item) const {
    return tagOf(item, eng::engine().resources());
}

std::string_view ObjectPooler::tagOf(const ObjectPoolItem& item, eng::Resources& resources) const {
    // While the cache's generation stands, a template's path loads the asset it loaded before.
    const unsigned generation = resources.cacheGeneration();
    if (tagsFrom_ != &resources || tagsGeneration_ != generation) {
        tags_.clear();
        tagsFrom_ = &resources;
        tagsGeneration_ = generation;
    }
    for (const KnownTag& known : tags_)
        if (known.path == item.objectToPool) return known.tag;
    std::string tag = tagIn(resources, item);
    // A template that cannot be loaded is asked for again, so that it is reported again.
    if (tag.empty()) return {};
    return tags_.emplace_back(KnownTag{item.objectToPool, std::move(tag)}).tag;
}

const ObjectPooler::ObjectPoolItem* ObjectPooler::itemFor(const std::string& tag) const {
    for (const auto& item : itemsToPool)
        if (item.shouldExpand && tagOf(item) == tag) return &item;
    return nullptr;
}

bool ObjectPooler::hasFree(const std::string& tag) const {
    for (auto& ref : pooledObjects) {
        eng::GameObject* o = ref.get();
        if (o && !o->isDestroyPending() && !o->activeInHierarchy() && o->tag == tag) return true;
    }
    return false;
}

void ObjectPooler::buildAhead(const std::string& tag) {
    // Without threads it would be built in this frame instead of the one that needs it.
    if (!eng::kThreadsAvailable) return;
    auto* jobs = engine().module<eng::BackgroundJobs>();
    const ObjectPoolItem* item = itemFor(tag);
    if (!jobs || !item || hasFree(tag)) return;
    auto ahead = std::make_shared<Ahead>();
    ahead->path = item->objectToPool;
    ahead_.push_back(ahead);
    jobs->worker().post([ahead, &resources = engine().resources()] {
        ahead->built = resources.buildAhead(ahead->path, ahead->from);
        ahead->built.prepare();
        ahead->done.store(true);
    });
}

int ObjectPooler::builtAheadCount(const std::string& tag) const {
    const ObjectPoolItem* item = itemFor(tag);
    if (!item) return 0;
    return static_cast<int>(
        std::count_if(ahead_.begin(), ahead_.end(), [&](const auto& a) { return a->path == item->objectToPool; }));
}

eng::GameObject* ObjectPooler::GetPooledObject(const std::string& tag, eng::GameObject* parent) {
    for (auto& ref : pooledObjects) {
        eng::GameObject* o = ref.get();
        if (o && !o->isDestroyPending() && !o->activeInHierarchy() && o->tag == tag) return o;
    }
    for (const auto& item : itemsToPool) {
        if (!item.shouldExpand || tagOf(item) != tag) continue;
        // One built ahead is attached as the template's next instance.
        auto ready = std::find_if(ahead_.begin(), ahead_.end(),
                                  [&](const auto& a) { return a->path == item.objectToPool && a->done.load(); });
        if (ready != ahead_.end()) {
            std::shared_ptr<Ahead> a = std::move(*ready);
            ahead_.erase(ready);
            engine().resources().keepBuilt(a->path, std::move(a->from), std::move(a->built));
        }
        eng::GameObject* obj = engine().resources().instantiate(item.objectToPool, parent ? parent : &gameObject());
        if (!obj) return nullptr;
        obj->setActive(false);
        pooledObjects.emplace_back(obj);
        return obj;
    }
    return nullptr;
}
