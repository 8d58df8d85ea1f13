#include "level/ObjectPooler.h"

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/engine.h"

ObjectPooler* ObjectPooler::sharedInstance = nullptr;

void ObjectPooler::onCreate() { sharedInstance = this; }

void ObjectPooler::onDestroy() {
    if (sharedInstance == this) sharedInstance = nullptr;
}

void ObjectPooler::onStart() { pooledObjects.clear(); }

std::string ObjectPooler::templateTag(const ObjectPoolItem& item) {
    if (item.objectToPool.empty()) return "";
    auto asset = eng::engine().resources().load(item.objectToPool);
    if (!asset || !asset->json.is_object()) return "";
    auto it = asset->json.find("tag");
    if (it == asset->json.end() || !it->is_string()) return "Untagged";
    return it->get<std::string>();
}

eng::GameObject* ObjectPooler::GetPooledObject(const std::string& tag, eng::GameObject* parent) {
    for (auto& ref : pooledObjects) {
        eng::GameObject* o = ref.get();
        if (o && !o->isDestroyPending() && !o->activeInHierarchy() && o->tag == tag) return o;
    }
    for (const auto& item : itemsToPool) {
        if (!item.shouldExpand || templateTag(item) != tag) continue;
        eng::GameObject* obj = engine().resources().instantiate(item.objectToPool, parent ? parent : &gameObject());
        if (!obj) return nullptr;
        obj->setActive(false);
        pooledObjects.emplace_back(obj);
        return obj;
    }
    return nullptr;
}
