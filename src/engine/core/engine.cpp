#include "engine/core/engine.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/content/asset.h"
#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/prefs/pref_store.h"

namespace eng {
namespace {
Engine* g_current = nullptr;
// Without threads, how long a frame holding a scene load back spends preparing the scene.
constexpr auto kPreparingPerFrame = std::chrono::microseconds(2500);

// A scene's object trees from its file, built without saying anything (on any thread).
BuiltTrees sceneTrees(Engine& engine, const std::string& where, const Json& json, bool numbersChecked) {
    if (!json.is_object() || !json.contains("objects")) {
        BuiltTrees failed;
        failed.where = where;
        failed.errors.push_back(where + ": a scene needs an \"objects\" list");
        return failed;
    }
    return Resources::buildTreesQuietly(engine, json["objects"], where, numbersChecked);
}
}  // namespace

// What the preparing part of a scene load made: the scene's trees and an instance of each template
// the scene needs.
struct PreparedScene {
    struct Instance {
        std::string path;
        std::shared_ptr<const Asset> from;
        BuiltTrees built;
    };
    std::shared_ptr<const Asset> file;  ///< the scene's document, until its trees are built
    std::optional<BuiltTrees> trees;
    std::vector<Instance> instances;
};

// ---- Layers, SceneLoad ------------------------------------------------------

void Layers::setName(int layer, const std::string& name) {
    if (layer >= 0 && layer < 32) names_[static_cast<size_t>(layer)] = name;
}
std::string Layers::name(int layer) const {
    return layer >= 0 && layer < 32 ? names_[static_cast<size_t>(layer)] : std::string();
}
int Layers::byName(const std::string& name) const {
    if (name.empty()) return -1;
    for (size_t i = 0; i < names_.size(); ++i)
        if (names_[i] == name) return static_cast<int>(i);
    // Plain numbers written as text are accepted too.
    if (name.find_first_not_of("0123456789") == std::string::npos && name.size() <= 2) {
        int v = std::stoi(name);
        return v < 32 ? v : -1;
    }
    return -1;
}

float SceneLoad::progress() const {
    if (done_) return 1.0f;
    return ready_ ? 0.9f : 0.0f;
}

bool SceneLoad::parsed() const {
    return ready_ || stepsDone_ ||
           (preparing_.valid() && preparing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
}

// ---- Engine ------------------------------------------------------------------

Engine::Engine(EngineConfig cfg) : config_(std::move(cfg)), settings_(config_.frame), random_(config_.seed) {
    previous_ = g_current;
    g_current = this;
    dataDir_ = config_.dataDir.empty() ? PrefStore::defaultDataDir(config_.appName) : config_.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(dataDir_, ec);
    if (ec) log::warn("data directory " + dataDir_.string() + ": " + ec.message());
    resources_ = std::make_unique<Resources>(config_.contentDir);
    prefs_ = std::make_unique<PrefStore>(dataDir_ / "prefs.json");
    prefs_->load();
    // A save must not hold up the frame that asks for it (the sync alone takes milliseconds).
    prefs_->writeInBackground(true);
}

Engine::~Engine() {
    // Components see their deactivation and destruction (a countdown saves what it has left).
    for (auto& r : sceneRoots_)
        if (r) runDestroyHooks(*r);
    for (auto& r : survivorRoots_)
        if (r) runDestroyHooks(*r);
    for (auto& r : routines_)
        if (!r.dead && r.h) r.h.destroy();
    routines_.clear();
    sceneRoots_.clear();
    survivorRoots_.clear();
    modules_.clear();
    forgetModules();
    if (pendingLoad_ && pendingLoad_->preparing_.valid()) pendingLoad_->preparing_.wait();
    // What the last frames and the destroy hooks saved is on disk before the process may end.
    prefs_->flush();
    g_current = previous_;
}

Engine* Engine::current() { return g_current; }

EngineModule* Engine::addModule(std::unique_ptr<EngineModule> m) {
    modules_.push_back(std::move(m));
    forgetModules();  // a type asked for before may be this one
    return modules_.back().get();
}

int Engine::nextModuleSlot() {
    static std::atomic<int> next{0};
    return next.fetch_add(1);
}

void Engine::forgetModules() {
    for (auto& m : moduleOf_) m.store(nullptr, std::memory_order_relaxed);
}

void Engine::runSeconds(float s) {
    int n = static_cast<int>(s / settings_.headlessFrameTime + 0.5f);
    runFrames(n);
}

void Engine::frame(float rawDt) {
    frameStartedAt_ = std::chrono::steady_clock::now();
    if (rawDt < 0) rawDt = 0;
    float dt = std::min(rawDt, settings_.maxFrameTime);
    time_.deltaTime = dt;
    time_.time += dt;
    time_.realTime += rawDt;
    ++time_.frameCount;

    for (auto& m : modules_) m->beginFrame(dt);

    accumulator_ += dt;
    int steps = 0;
    const double step = settings_.fixedStep;
    // A small tolerance so that 60 fps frames of 1/60 s do not drift a step.
    while (accumulator_ + 1e-6 >= step && steps < settings_.maxFixedStepsPerFrame) {
        for (auto& m : modules_) m->fixedStep(settings_.fixedStep);
        accumulator_ -= step;
        ++steps;
    }
    if (steps == settings_.maxFixedStepsPerFrame && accumulator_ > step) accumulator_ = 0;
    time_.fixedStepsThisFrame = steps;
    time_.fixedAlpha = static_cast<float>(std::clamp(accumulator_ / step, 0.0, 1.0));

    runStarts();
    runTicks();
    runRoutinesAndInvokes();
    for (auto& m : modules_) m->animate(dt);
    for (auto& m : modules_) m->viewTest();
    processDestroys();
    for (auto& m : modules_) m->frameEnd();
    handOver();
    for (auto& m : modules_) m->render();
}

// ---- hooks and lists ------------------------------------------------------------

void Engine::componentEnabled(Component& c) {
    // One that was found not to override the update hook does not join the update pass again.
    if (c.tickIndex_ < 0 && c.wantsUpdate_) {
        c.tickIndex_ = static_cast<int>(ticking_.size());
        ticking_.push_back(&c);
    }
    if (!c.started_) startQueue_.push_back(&c);
}

void Engine::componentDisabled(Component& c) {
    if (c.tickIndex_ >= 0 && c.tickIndex_ < static_cast<int>(ticking_.size()) &&
        ticking_[static_cast<size_t>(c.tickIndex_)] == &c)
        ticking_[static_cast<size_t>(c.tickIndex_)] = nullptr;
    c.tickIndex_ = -1;
    auto it = std::find(startQueue_.begin(), startQueue_.end(), &c);
    if (it != startQueue_.end()) *it = nullptr;
    if (c.routineCount_ > 0) stopRoutines(c);
}

void Engine::activateSubtree(GameObject& obj) {
    WeakLife life = obj.lifeToken();
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        if (life.expired() || !obj.activeInHierarchy()) return;
        Component* c = obj.components_[i].get();
        if (c->destroyed_) continue;
        if (!c->created_) {
            c->created_ = true;
            c->onCreate();
            if (life.expired() || !obj.activeInHierarchy()) return;
        }
        if (c->enabled_ && !c->enabledHookRan_ && !c->destroyed_) {
            c->enabledHookRan_ = true;
            c->onEnable();
            componentEnabled(*c);
        }
    }
    // A creation hook may move a child out (marked to survive: it goes to the root), which
    // would shift the list under an index; walk a snapshot instead, so no sibling is skipped.
    // The snapshots share one list: each call uses the part above where the list ended when it
    // began, and gives it back when it ends.
    if (obj.children_.empty()) return;
    const size_t from = activationKids_.size();
    for (auto& ch : obj.children_) activationKids_.emplace_back(ch.get(), ch->lifeToken());
    const size_t to = activationKids_.size();
    struct GiveBack {
        std::vector<std::pair<GameObject*, WeakLife>>& list;
        size_t from;
        ~GiveBack() { list.resize(from); }
    } giveBack{activationKids_, from};
    for (size_t i = from; i < to; ++i) {
        if (life.expired()) return;
        GameObject* ch = activationKids_[i].first;  // by index: a nested call may grow the list
        if (activationKids_[i].second.expired()) continue;
        if (ch->parent_ == &obj) {
            if (!obj.activeInHierarchy()) return;
        } else if (ch->parent_ != nullptr) {
            continue;  // moved under another parent, which activates it
        }
        if (ch->activeSelf_ && ch->activeInHierarchy()) activateSubtree(*ch);
    }
}

void Engine::deactivateSubtree(GameObject& obj) {
    for (size_t i = 0; i < obj.components_.size(); ++i) {
        Component* c = obj.components_[i].get();
        if (c->enabledHookRan_) {
            c->enabledHookRan_ = false;
            c->onDisable();
            componentDisabled(*c);
        }
    }
    for (size_t i = 0; i < obj.children_.size(); ++i) {
        GameObject* ch = obj.children_[i].get();
        if (ch->activeSelf_) deactivateSubtree(*ch);
    }
}

void Engine::objectActivated(GameObject& obj) { activateSubtree(obj); }
void Engine::objectDeactivated(GameObject& obj) { deactivateSubtree(obj); }

void Engine::runStarts() {
    // Components enabled by a start hook start in the same pass.
    for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
        // The two lists trade places, so that neither is allocated again each frame.
        startBatch_.clear();
        startBatch_.swap(startQueue_);
        for (Component* c : startBatch_) {
            if (!c || c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            c->onStart();
        }
    }
}

void Engine::runTicks() {
    const size_t n = ticking_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = ticking_[i];
        if (c && c->started_ && c->wantsUpdate_) c->onUpdate();
    }
    // Compacted, and without the components whose update hook turned out to be the base's: the
    // pass would only step over them every frame.
    size_t w = 0;
    for (size_t i = 0; i < ticking_.size(); ++i) {
        Component* c = ticking_[i];
        if (!c) continue;
        if (!c->wantsUpdate_) {
            c->tickIndex_ = -1;
            continue;
        }
        c->tickIndex_ = static_cast<int>(w);
        ticking_[w++] = c;
    }
    ticking_.resize(w);
}

// ---- routines and delayed calls ---------------------------------------------------

namespace {
// The routine being resumed, so that stopping it from inside waits until it suspends.
Routine::Handle g_running{};
const Component* g_runningOwner = nullptr;
bool g_runningStopped = false;
}  // namespace

void Engine::resumeRoutine(RoutineRec& rec) {
    Routine::Handle h = rec.h;
    Routine::Handle outer = g_running;
    const Component* outerOwner = g_runningOwner;
    bool outerStopped = g_runningStopped;
    g_running = h;
    g_runningOwner = rec.owner;
    g_runningStopped = false;
    h.resume();
    bool stopped = g_runningStopped;
    g_running = outer;
    g_runningOwner = outerOwner;
    g_runningStopped = outerStopped;
    if (stopped || h.done()) {
        h.destroy();
        rec.dead = true;
        rec.h = {};
        return;
    }
    auto& p = h.promise();
    if (p.waitingFrame) {
        rec.wakeFrame = time_.frameCount + 1;
        rec.wakeAt = 0;
    } else {
        rec.wakeFrame = 0;
        rec.wakeAt = time_.time + p.waitSeconds;
    }
}

void Engine::startRoutine(Component& c, Routine r) {
    Routine::Handle h = r.release();
    if (!h) return;
    RoutineRec rec{&c, c.lifeToken(), h, 0, 0};
    resumeRoutine(rec);
    if (rec.dead) return;
    if (rec.life.expired() || !c.isActiveAndEnabled()) {
        h.destroy();
        return;
    }
    ++c.routineCount_;
    routines_.push_back(rec);
}

void Engine::stopRoutines(Component& c) {
    for (auto& r : routines_) {
        if (r.dead || r.owner != &c) continue;
        if (r.h == g_running) {
            g_runningStopped = true;  // destroyed once it has suspended
        } else {
            r.h.destroy();
        }
        r.h = {};
        r.dead = true;
    }
    // A routine of c in its first run is not listed yet.
    if (g_running && g_runningOwner == &c) g_runningStopped = true;
    c.routineCount_ = 0;
}

void Engine::scheduleInvoke(Component& c, const std::string& op, float delay) {
    invokes_.push_back({&c, c.lifeToken(), op, time_.time + std::max(0.0f, delay), invokeSeq_++});
}

void Engine::cancelInvoke(Component& c, const std::string& op) {
    for (auto& i : invokes_)
        if (i.owner == &c && (op.empty() || i.op == op)) i.dead = true;
}

bool Engine::isInvoking(const Component& c, const std::string& op) const {
    for (auto& i : invokes_)
        if (!i.dead && i.owner == &c && !i.life.expired() && (op.empty() || i.op == op)) return true;
    return false;
}

void Engine::runRoutinesAndInvokes() {
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        if (routines_[i].dead) continue;
        if (routines_[i].life.expired()) {
            routines_[i].h.destroy();
            routines_[i].h = {};
            routines_[i].dead = true;
            continue;
        }
        bool due = routines_[i].wakeFrame > 0 ? time_.frameCount >= routines_[i].wakeFrame
                                              : time_.time + 1e-6 >= routines_[i].wakeAt;
        if (!due) continue;
        RoutineRec rec = routines_[i];
        resumeRoutine(rec);
        // The vector may have grown while the routine ran; index again.
        RoutineRec& cur = routines_[i];
        if (cur.dead) continue;  // stopped from inside; resumeRoutine destroyed it
        cur.wakeAt = rec.wakeAt;
        cur.wakeFrame = rec.wakeFrame;
        if (rec.dead) {
            cur.dead = true;
            cur.h = {};
            if (!rec.life.expired() && rec.owner->routineCount_ > 0) --rec.owner->routineCount_;
        }
    }
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const RoutineRec& r) { return r.dead; }),
                    routines_.end());

    std::vector<InvokeRec> due;
    for (auto& i : invokes_)
        if (!i.dead && time_.time + 1e-6 >= i.due) {
            due.push_back(i);
            i.dead = true;
        }
    invokes_.erase(
        std::remove_if(invokes_.begin(), invokes_.end(), [](const InvokeRec& r) { return r.dead || r.life.expired(); }),
        invokes_.end());
    std::stable_sort(due.begin(), due.end(), [](const InvokeRec& a, const InvokeRec& b) {
        return a.due != b.due ? a.due < b.due : a.seq < b.seq;
    });
    for (auto& d : due) {
        if (d.life.expired() || d.owner->destroyed_) continue;
        if (!callOperation(*d.owner, d.op)) {
            const TypeInfo* t = d.owner->typeInfo();
            log::error("delayed call: " + (t ? t->name : std::string("component")) + " on '" +
                       d.owner->gameObject().name + "' has no operation '" + d.op + "'");
        }
    }
}

// ---- objects ------------------------------------------------------------------

void Engine::bindSubtree(GameObject& obj) {
    obj.forEachInSubtree([this](GameObject& o) {
        o.engine_ = this;
        o.attached_ = true;
    });
}

GameObject* Engine::attach(std::unique_ptr<GameObject> obj, GameObject* parent) {
    if (!obj) return nullptr;
    GameObject* raw = obj.get();
    bindSubtree(*raw);
    bool survives = raw->survives_;
    raw->survives_ = false;
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(std::move(obj));
    } else {
        raw->parent_ = nullptr;
        sceneRoots_.push_back(std::move(obj));
    }
    if (raw->activeInHierarchy()) activateSubtree(*raw);
    if (survives) raw->markSurvivesSceneChange();
    return raw;
}

GameObject* Engine::createObject(const std::string& name, GameObject* parent) {
    return attach(std::make_unique<GameObject>(name), parent);
}

void Engine::destroy(GameObject* obj) {
    if (!obj || obj->destroyPending_) return;
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj);
}

void Engine::destroy(GameObject* obj, float delay) {
    if (!obj) return;
    if (delay <= 0) {
        destroy(obj);
        return;
    }
    delayedDestroys_.push_back({obj, obj->lifeToken(), time_.time + delay});
}

void Engine::runDestroyHooks(GameObject& obj) {
    if (obj.attached_ && obj.activeInHierarchy()) deactivateSubtree(obj);
    obj.forEachInSubtree([this](GameObject& o) {
        o.destroyPending_ = true;
        for (size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (c->destroyed_) continue;
            if (c->enabledHookRan_) {
                c->enabledHookRan_ = false;
                c->onDisable();
            }
            componentDisabled(*c);
            c->destroyed_ = true;
            if (c->created_) c->onDestroy();
            if (c->routineCount_ > 0) stopRoutines(*c);
        }
    });
}

std::unique_ptr<GameObject> Engine::detach(GameObject& obj) {
    auto& list = obj.parent_ ? obj.parent_->children_ : (obj.survives_ ? survivorRoots_ : sceneRoots_);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (it->get() == &obj) {
            std::unique_ptr<GameObject> p = std::move(*it);
            list.erase(it);
            p->parent_ = nullptr;
            return p;
        }
    return nullptr;
}

void Engine::destroyNow(GameObject* obj) {
    runDestroyHooks(*obj);
    auto owned = detach(*obj);
    // owned goes out of scope here; the object and its subtree are freed.
}

void Engine::processDestroys() {
    for (auto& d : delayedDestroys_)
        if (!d.life.expired() && time_.time + 1e-6 >= d.due) destroy(d.obj);
    delayedDestroys_.erase(
        std::remove_if(delayedDestroys_.begin(), delayedDestroys_.end(),
                       [&](const DelayedDestroy& d) { return d.life.expired() || d.obj->destroyPending_; }),
        delayedDestroys_.end());
    for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
        std::vector<std::pair<GameObject*, WeakLife>> q;
        for (GameObject* o : destroyQueue_) q.emplace_back(o, o->lifeToken());
        destroyQueue_.clear();
        for (auto& [o, life] : q)
            if (!life.expired()) destroyNow(o);
    }
}

void Engine::reparent(GameObject& obj, GameObject* newParent) {
    auto owned = detach(obj);
    if (!owned) return;
    if (newParent) {
        owned->parent_ = newParent;
        newParent->children_.push_back(std::move(owned));
    } else {
        obj.survives_ = false;
        sceneRoots_.push_back(std::move(owned));
    }
}

void Engine::moveToSurvivors(GameObject& obj) {
    if (obj.parent_) obj.setParent(nullptr, true);
    for (auto it = sceneRoots_.begin(); it != sceneRoots_.end(); ++it)
        if (it->get() == &obj) {
            survivorRoots_.push_back(std::move(*it));
            sceneRoots_.erase(it);
            return;
        }
}

GameObject* Engine::find(const std::string& name) const {
    GameObject* found = nullptr;
    auto visit = [&](auto& self, GameObject& o) -> void {
        if (found || !o.activeSelf()) return;
        if (o.name == name && !o.isDestroyPending()) {
            found = &o;
            return;
        }
        for (auto& c : o.children()) self(self, *c);
    };
    forEachRoot([&](GameObject& r) { visit(visit, r); });
    return found;
}

GameObject* Engine::findWithTag(const std::string& tag) const {
    auto all = findAllWithTag(tag);
    return all.empty() ? nullptr : all.front();
}

std::vector<GameObject*> Engine::findAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> out;
    auto visit = [&](auto& self, GameObject& o) -> void {
        if (!o.activeSelf()) return;
        if (o.tag == tag && !o.isDestroyPending()) out.push_back(&o);
        for (auto& c : o.children()) self(self, *c);
    };
    forEachRoot([&](GameObject& r) { visit(visit, r); });
    return out;
}

int Engine::liveObjectCount() const {
    int n = 0;
    forEachRoot([&](GameObject& r) { r.forEachInSubtree([&](GameObject&) { ++n; }); });
    return n;
}

// ---- application notices -----------------------------------------------------------

namespace {
template <class F>
void forEachActiveComponent(Engine& e, F&& f) {
    std::vector<std::pair<Component*, WeakLife>> comps;
    e.forEachRoot([&](GameObject& r) {
        r.forEachInSubtree([&](GameObject& o) {
            if (!o.activeInHierarchy()) return;
            for (auto& c : o.components()) comps.emplace_back(c.get(), c->lifeToken());
        });
    });
    for (auto& [c, life] : comps)
        if (!life.expired() && c->isActiveAndEnabled()) f(*c);
}
}  // namespace

void Engine::notifyPause(bool paused) {
    forEachActiveComponent(*this, [&](Component& c) { c.onAppPause(paused); });
}
void Engine::notifyFocus(bool focused) {
    forEachActiveComponent(*this, [&](Component& c) { c.onAppFocus(focused); });
}
void Engine::notifyQuit() {
    forEachActiveComponent(*this, [](Component& c) { c.onAppQuit(); });
    quitRequested_ = true;
}

// ---- scenes -----------------------------------------------------------------------

// The work of preparing a scene, in small steps. With threads the steps run one after the other
// on a thread of their own; without, the frames that the load is held back (a loading panel on
// screen) run steps for a few milliseconds each, so that no single frame reads, parses and builds
// the whole scene.
struct ScenePrep {
    ScenePrep(Engine& e, Resources& r, std::filesystem::path f, std::string n, Engine::SceneNeeds wants)
        : engine(e), resources(r), file(std::move(f)), name(std::move(n)), needs(std::move(wants)) {}

    Engine& engine;
    Resources& resources;
    std::filesystem::path file;
    std::string name;
    Engine::SceneNeeds needs;
    std::shared_ptr<PreparedScene> prepared;
    std::optional<Json> json;
    std::optional<Resources::ReadingAhead> reading;
    std::optional<Resources::BuildingTrees> building;
    enum class Stage { Read, ReadAhead, Build, Instances, Done } stage = Stage::Read;
    size_t instance = 0;

    /// One step; true when there is nothing left to do (`prepared` is null if the file failed).
    bool next() {
        switch (stage) {
            case Stage::Read: {
                std::string err;
                json = Resources::readJsonFile(file, err);
                if (!json) {
                    log::error("scene '" + name + "': " + err);
                    stage = Stage::Done;
                    break;
                }
                prepared = std::make_shared<PreparedScene>();
                // The templates, controllers and tables the scene names, and what it will ask
                // for once started, are read here too, and its objects built: the hand-over and
                // the scene's first frames only attach what is made here.
                std::vector<std::string> paths = needs.files;
                paths.insert(paths.end(), needs.instances.begin(), needs.instances.end());
                reading.emplace(resources, paths, &*json);
                stage = Stage::ReadAhead;
                break;
            }
            case Stage::ReadAhead:
                if (reading->next()) break;
                reading.reset();
                prepared->file = Resources::makeAsset("scenes/" + name, file, std::move(*json));
                json.reset();
                if (!prepared->file->json.is_object() || !prepared->file->json.contains("objects")) {
                    prepared->trees = sceneTrees(engine, file.string(), prepared->file->json, prepared->file->finite);
                    stage = Stage::Instances;
                    break;
                }
                building.emplace(engine, prepared->file->json["objects"], file.string(), prepared->file->finite);
                stage = Stage::Build;
                break;
            case Stage::Build:
                if (building->next()) break;
                prepared->trees = building->finish();
                prepared->trees->prepare();
                building.reset();
                // The document is freed here too: freeing it takes the main thread as long as building.
                prepared->file.reset();
                stage = Stage::Instances;
                break;
            case Stage::Instances: {
                if (instance >= needs.instances.size() || !prepared->trees->ok()) {
                    stage = Stage::Done;
                    break;
                }
                PreparedScene::Instance inst{needs.instances[instance++], nullptr, {}};
                inst.built = resources.buildAhead(inst.path, inst.from);
                inst.built.prepare();
                prepared->instances.push_back(std::move(inst));
                break;
            }
            case Stage::Done:
                break;
        }
        return stage == Stage::Done;
    }
};

std::shared_ptr<SceneLoad> Engine::loadSceneAsync(const std::string& name) {
    auto op = std::make_shared<SceneLoad>();
    op->name_ = name;
    auto prep = std::make_shared<ScenePrep>(*this, *resources_, resources_->fileFor("scenes/" + name), name,
                                            sceneNeeds_ ? sceneNeeds_(name) : SceneNeeds{});
    if (kThreadsAvailable) {
        op->preparing_ = std::async(std::launch::async, [prep] {
            while (!prep->next()) {
            }
            return prep->prepared;
        });
    } else {
        op->steps_ = std::move(prep);
        op->askedInFrame_ = time_.frameCount;
    }
    if (pendingLoad_ && !pendingLoad_->done_)
        log::warn("scene '" + name + "' replaces the pending load of '" + pendingLoad_->name_ + "'");
    pendingLoad_ = op;
    return op;
}

bool Engine::buildScene(const std::string& name, const Json& json, bool numbersChecked) {
    return adoptScene(name, sceneTrees(*this, resources_->fileFor("scenes/" + name).string(), json, numbersChecked));
}

bool Engine::adoptScene(const std::string& name, BuiltTrees built, PreparedScene* ahead) {
    built.report();
    if (!built.ok()) return false;

    for (auto& r : sceneRoots_) runDestroyHooks(*r);
    sceneRoots_.clear();
    sceneName_ = name;
    // What was built ahead for the scene going is not the new one's.
    resources_->dropBuilt();
    if (ahead)
        for (auto& inst : ahead->instances)
            resources_->keepBuilt(inst.path, std::move(inst.from), std::move(inst.built));
    // Every object exists and is bound before any hook runs.
    std::vector<GameObject*> raws;
    std::vector<bool> survive;
    for (auto& t : built.trees) {
        GameObject* raw = t.get();
        bindSubtree(*raw);
        survive.push_back(raw->survives_);
        raw->survives_ = false;
        raws.push_back(raw);
        sceneRoots_.push_back(std::move(t));
    }
    for (size_t i = 0; i < raws.size(); ++i) {
        if (raws[i]->activeInHierarchy()) activateSubtree(*raws[i]);
    }
    for (size_t i = 0; i < raws.size(); ++i)
        if (survive[i]) raws[i]->markSurvivesSceneChange();
    // A scene starts on a whole physics step, however many frames the one before it played: what
    // happens in it must not depend on how long the menu or the loading panel was on screen.
    accumulator_ = 0;
    time_.fixedAlpha = 0;
    for (auto& m : modules_) m->sceneLoaded(name);
    log::info("scene '" + name + "' loaded");
    return true;
}

bool Engine::loadSceneNow(const std::string& name) {
    std::string err;
    auto j = Resources::readJsonFile(resources_->fileFor("scenes/" + name), err);
    if (!j) {
        log::error("scene '" + name + "': " + err);
        return false;
    }
    return buildScene(name, *j);
}

void Engine::handOver() {
    if (!pendingLoad_) return;
    SceneLoad& op = *pendingLoad_;
    if (!op.ready_) {
        if (op.steps_) {
            // Without threads: steps in the frames it is held back, the rest once allowed.
            if (!op.allowActivation) {
                // Not in the frame that asked: it has just brought the panel in.
                if (time_.frameCount == op.askedInFrame_) return;
                // A few milliseconds of it per frame, so that the panel's animation goes on: a
                // step starts when what is left of the time would hold one as long as the last.
                using Clock = std::chrono::steady_clock;
                const Clock::time_point start = Clock::now();
                Clock::duration last{0};
                do {
                    const Clock::time_point t = Clock::now();
                    op.stepsDone_ = op.steps_->next();
                    last = Clock::now() - t;
                } while (!op.stepsDone_ && Clock::now() - start + last < kPreparingPerFrame);
                if (!op.stepsDone_) return;
            } else {
                while (!op.stepsDone_ && !op.steps_->next()) {
                }
            }
            op.prepared_ = std::move(op.steps_->prepared);
            op.steps_.reset();
        } else {
            // Once the hand-over is allowed it waits for the parse, so that headless runs switch
            // scenes on the same frame however fast the worker thread is.
            if (!op.allowActivation && op.preparing_.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
                return;
            op.prepared_ = op.preparing_.get();
        }
        op.ready_ = true;
        if (!op.prepared_) {
            op.failed_ = true;
            op.done_ = true;
            pendingLoad_.reset();
            return;
        }
    }
    if (!op.allowActivation) return;
    auto keep = pendingLoad_;
    pendingLoad_.reset();
    PreparedScene& prepared = *op.prepared_;
    BuiltTrees trees = std::move(*prepared.trees);
    if (!adoptScene(op.name_, std::move(trees), &prepared)) op.failed_ = true;
    op.prepared_.reset();
    op.done_ = true;
}

}  // namespace eng
