/*
 * Pins down how pooled objects are found, made, reused and built ahead of need. A request by tag
 * first looks for a free object, meaning one not active in the hierarchy, and otherwise takes one
 * built ahead or makes a new one from an expandable item. The pool hands objects out inactive and
 * the caller switches them on; until then the same object can be handed out again, which is why
 * many tests call setActive between two requests. The last test uses a bare pool over a temporary
 * content folder, so that templates can be rewritten on disk while it runs.
 */
#include <gtest/gtest.h>

#include <future>

#include "engine/core/worker.h"
#include "engine/core/worker_wakes.h"
#include "level_scene.h"
#include "support/test_engine.h"

using level_scene::LevelScene;

namespace {

class Pool : public LevelScene {
protected:
    // Only one frame has run at this point, so the map has not been placed yet either; a test that
    // needs it must wait for it.
    void SetUp() override {
        // Level 2's map has no princess, so the pool starts untouched.
        start({.currentlevel = 1});
        pool = ObjectPooler::sharedInstance;
        ASSERT_NE(pool, nullptr);
    }
    ObjectPooler* pool = nullptr;
};

TEST_F(Pool, StartsEmptyAndMakesInactiveObjectsUnderItself) {
    EXPECT_TRUE(pool->pooledObjects.empty());
    eng::GameObject* p = pool->GetPooledObject("Princess");
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->activeSelf()) << "the caller activates it";
    EXPECT_EQ(p->parent(), &pool->gameObject());
    EXPECT_FLOAT_EQ(p->transform().localPosition().x, 0.5f) << "keeps the template's local pose";
    ASSERT_EQ(pool->pooledObjects.size(), 1u);
    EXPECT_EQ(pool->pooledObjects[0].get(), p);
}

TEST_F(Pool, AGivenParentHoldsTheNewObject) {
    eng::GameObject* holder = e().createObject("Holder");
    holder->transform().setPosition({10, 0, 0});
    eng::GameObject* s = pool->GetPooledObject("Stone", holder);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->parent(), holder);
}

// Being free is judged by the active state alone: there is no call to give an object back. A
// caller that forgets to activate what it got will share it with the next caller.
TEST_F(Pool, AFreeObjectIsHandedOutAgainBeforeMakingAnother) {
    eng::GameObject* a = pool->GetPooledObject("Princess");
    EXPECT_EQ(pool->GetPooledObject("Princess"), a) << "still inactive, so still free";
    a->setActive(true);
    eng::GameObject* b = pool->GetPooledObject("Princess");
    ASSERT_NE(b, nullptr);
    EXPECT_NE(b, a) << "an active one is in use: a second is made";
    b->setActive(true);
    EXPECT_EQ(pool->pooledObjects.size(), 2u);

    // Both free again: the earlier one comes first.
    b->setActive(false);
    a->setActive(false);
    EXPECT_EQ(pool->GetPooledObject("Princess"), a);
    EXPECT_EQ(pool->pooledObjects.size(), 2u);
}

// The first stone is active, so asking again makes a second under the holder. Switching the holder
// off frees that second one though its own flag is still on, while the first stays in use.
TEST_F(Pool, ObjectUnderAnInactiveParentCountsAsFree) {
    eng::GameObject* s = pool->GetPooledObject("Stone");
    s->setActive(true);
    eng::GameObject* holder = e().createObject("Holder");
    eng::GameObject* inner = pool->GetPooledObject("Stone", holder);
    ASSERT_NE(inner, s);
    inner->setActive(true);
    holder->setActive(false);
    EXPECT_EQ(pool->GetPooledObject("Stone"), inner) << "active itself but not in the hierarchy";
}

TEST_F(Pool, StonesComeFromTheFirstExpandableItemOnly) {
    eng::GameObject* s = pool->GetPooledObject("Stone");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->name, "Stone") << "the non-expandable StoneFixed item is passed over";
}

// Matching is exact: lower-case "princess" finds nothing although "Princess" has an item. A failed
// request must not leave an empty entry in the list either.
TEST_F(Pool, TagsWithoutAnExpandableItemGiveNothing) {
    for (const char* tag : {"Locked", "Enemy1", "princess", ""}) {
        SCOPED_TRACE(tag);
        EXPECT_EQ(pool->GetPooledObject(tag), nullptr);
    }
    EXPECT_TRUE(pool->pooledObjects.empty());
}

// The dead entry keeps its place in the list and reads as null, so the size grows to 2. Code that
// walks pooledObjects has to check each entry before using it.
TEST_F(Pool, ADestroyedPooledObjectIsNeverHandedOut) {
    eng::GameObject* s = pool->GetPooledObject("Stone");
    e().destroy(s);
    // The frame lets the destruction take effect before the next request.
    frames(1);
    eng::GameObject* again = pool->GetPooledObject("Stone");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(pool->pooledObjects.size(), 2u);
    EXPECT_EQ(pool->pooledObjects[0].get(), nullptr);
}

// This map asks for no princess until its spawn point is switched on by hand. Each InitData call
// activates the one it takes, so the second call finds none free and a second is made at the same
// place.
TEST_F(Pool, PrincessIsPlacedAgainOnRequestWhileTheFirstIsAlive) {
    ASSERT_TRUE(runUntil([] { return MapController::Instance != nullptr; }, 0.5f));
    MapController* map = MapController::Instance;
    map->spawnPrince->setActive(true);
    map->InitData();
    map->InitData();
    ASSERT_EQ(pool->pooledObjects.size(), 2u);
    for (auto& r : pool->pooledObjects) {
        ASSERT_NE(r.get(), nullptr);
        EXPECT_TRUE(r->activeSelf());
        EXPECT_FLOAT_EQ(r->transform().position().x, map->spawnPrince->transform().position().x);
    }
}

// An object built ahead off the main thread is the next one handed out for its tag, made as one
// built on request is; nothing is built ahead while one is free, and a scene change while one is
// being built loses nothing and leaves nothing behind.
TEST_F(Pool, AnObjectBuiltAheadIsTheNextOneHandedOut) {
    eng::Worker& worker = eng::installBackgroundJobs(e()).worker();
    eng::GameObject* onRequest = pool->GetPooledObject("Princess");
    ASSERT_NE(onRequest, nullptr);
    pool->buildAhead("Princess");
    // The princess just handed out is still inactive and so counts as free; building ahead begins
    // once she is activated.
    EXPECT_EQ(pool->builtAheadCount("Princess"), 0) << "one is free";
    onRequest->setActive(true);
    {
        eng::WorkerWakes::Hold frame;
        pool->buildAhead("Princess");
        pool->buildAhead("Stone");
        pool->buildAhead("Locked");
    }
    // The counts are read before the flush, so an object counts as built ahead from the moment it
    // is asked for, finished or not.
    EXPECT_EQ(pool->builtAheadCount("Princess"), 1);
    EXPECT_EQ(pool->builtAheadCount("Stone"), 1);
    EXPECT_EQ(pool->builtAheadCount("Locked"), 0) << "no expandable item";
    worker.flush();
    // Compared below with the one built on request: name, tag, parent, number of components and
    // local pose must agree, so that callers need not know which way an object was made.
    eng::GameObject* ahead = pool->GetPooledObject("Princess");
    ASSERT_NE(ahead, nullptr);
    EXPECT_NE(ahead, onRequest);
    EXPECT_EQ(pool->builtAheadCount("Princess"), 0) << "handed out";
    EXPECT_EQ(ahead->name, onRequest->name);
    EXPECT_EQ(ahead->tag, onRequest->tag);
    EXPECT_FALSE(ahead->activeSelf()) << "the caller activates it";
    EXPECT_EQ(ahead->parent(), &pool->gameObject());
    EXPECT_EQ(ahead->components().size(), onRequest->components().size());
    EXPECT_FLOAT_EQ(ahead->transform().localPosition().x, onRequest->transform().localPosition().x);
    ahead->setActive(true);
    frames(2);
    EXPECT_TRUE(ahead->activeInHierarchy());

    // The stone still being built (held in the frame) when the scene goes.
    {
        eng::WorkerWakes::Hold frame;
        pool->buildAhead("Stone");
        // One stone is left from the first round, as none was ever requested, and this adds
        // another. An object waiting here does not stop a further build; a free one in the pool
        // does.
        EXPECT_EQ(pool->builtAheadCount("Stone"), 2);
        // The scene is replaced inside the hold, while the build may still be pending, so that the
        // old pool goes away with work under way.
        load();
    }
    ASSERT_NE(ObjectPooler::sharedInstance, nullptr);
    EXPECT_EQ(ObjectPooler::sharedInstance->builtAheadCount("Stone"), 0) << "a new scene, a new pool";
}

// The pool reads each template's tag once (off the main thread when its scene is built ahead), and
// again only after the resource cache was cleared: a template whose tag changed on disk then hands
// out under its new tag, never its old one.
TEST(PoolTags, AreReadAgainWhenTheResourceCacheIsCleared) {
    // Both ways of reading the tags must give the same results: by prepare on another thread, or
    // on the first request.
    for (const bool prepared : {false, true}) {
        SCOPED_TRACE(prepared ? "read while the scene loads" : "read when first asked");
        testing_support::TempDir content;
        content.write("Prefab/Thing.json", R"({ "name": "Thing", "tag": "Stone" })");
        content.write("Prefab/Other.json", R"({ "name": "Other" })");
        testing_support::TestEngine te{content.path()};
        auto* pool = te->createObject("Pool")->addComponent<ObjectPooler>();
        // The template that cannot be loaded and the one without a tag come first, so finding
        // "Stone" means getting past both.
        pool->itemsToPool = {{0, "Prefab/Missing", true}, {0, "Prefab/Other", true}, {0, "Prefab/Thing", true}};
        // get() waits for the other thread, so the tags are complete before the first request
        // reads them.
        if (prepared) std::async(std::launch::async, [&] { pool->prepare(); }).get();
        eng::GameObject* stone = pool->GetPooledObject("Stone");
        ASSERT_NE(stone, nullptr);
        EXPECT_EQ(stone->name, "Thing");
        ASSERT_NE(pool->GetPooledObject("Untagged"), nullptr) << "a template without a tag";
        EXPECT_EQ(pool->GetPooledObject(""), nullptr) << "a template that cannot be loaded has no tag";

        content.write("Prefab/Thing.json", R"({ "name": "Thing2", "tag": "Gem" })");
        // Activating the stone leaves none free, which forces the next request to go to the
        // template instead of reusing this object.
        stone->setActive(true);
        eng::GameObject* cached = pool->GetPooledObject("Stone");
        ASSERT_NE(cached, nullptr) << "the cache holds the template as it was read";
        EXPECT_EQ(cached->name, "Thing");
        EXPECT_EQ(pool->GetPooledObject("Gem"), nullptr);

        te->resources().clearCache();
        // Again nothing free may remain under "Stone", or the pool would return that object and
        // the null below would say nothing about the template's tag.
        cached->setActive(true);
        EXPECT_EQ(pool->GetPooledObject("Stone"), nullptr) << "the old tag is gone with the cache";
        eng::GameObject* gem = pool->GetPooledObject("Gem");
        ASSERT_NE(gem, nullptr);
        EXPECT_EQ(gem->name, "Thing2");
        EXPECT_EQ(gem->tag, "Gem");
    }
}

}  // namespace
