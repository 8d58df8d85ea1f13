#pragma once
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/random.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

class Resources;
class PrefStore;
struct Asset;
struct BuiltTrees;
struct PreparedScene;
struct ScenePrep;

// Rates of the separate passes, in one place.
struct FrameSettings {
    float fixedStep = 0.02f;        ///< seconds per physics step
    int maxFixedStepsPerFrame = 8;  ///< a slow frame drops physics time beyond this
    float maxFrameTime = 0.1f;      ///< frame time is clamped to this
    float headlessFrameTime = 1.0f / 60.0f;
    int targetFrameRate = 60;  ///< the desktop loop paces itself to this; <= 0 means unpaced
};

struct Time {
    float deltaTime = 0;  ///< this frame's clamped frame time
    double time = 0;      ///< game seconds since start
    double realTime = 0;  ///< unclamped seconds since start
    long long frameCount = 0;
    int fixedStepsThisFrame = 0;
    float fixedAlpha = 0;  ///< how far this frame is past the last physics step, in steps (0..1)
};

// A platform module (physics, animation, input, audio, rendering) that fills a slot of the frame.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    virtual void beginFrame(float /*dt*/) {}  ///< input sampled
    virtual void fixedStep(float /*dt*/) {}   ///< one physics step, notices dispatched after it
    virtual void animate(float /*dt*/) {}     ///< animation controllers and their events
    virtual void viewTest() {}                ///< left-the-view notices
    /// The frame's logic is over (its destroys done): what it made is settled here, so that the
    /// next frame's first step does not pay for it as well as its own work.
    virtual void frameEnd() {}
    virtual void render() {}
    virtual void sceneLoaded(const std::string& /*name*/) {}
};

// Names of physics layers 0..31 (content gives some of them names).
class Layers {
public:
    void setName(int layer, const std::string& name);
    std::string name(int layer) const;
    /// -1 for an unknown name.
    int byName(const std::string& name) const;

private:
    std::array<std::string, 32> names_{};
};

// A scene load started by loadSceneAsync. The file is read and parsed off the main
// thread; the hand-over waits for allowActivation and runs at the end of a frame.
class SceneLoad {
public:
    std::atomic<bool> allowActivation{true};
    bool isDone() const { return done_; }
    /// 0..0.9 while reading, 0.9 while held back, 1 when done.
    float progress() const;
    const std::string& sceneName() const { return name_; }
    bool failed() const { return failed_; }
    /// Whether the preparing part has finished: reading and parsing the file, building the
    /// scene's objects and what it needs. With threads it runs in the background; without, a step
    /// of it runs in each frame the load is held back, and the hand-over does what is left.
    bool parsed() const;

private:
    friend class Engine;
    std::string name_;
    /// Held by pointer so that this header needs only the forward declarations.
    std::future<std::shared_ptr<PreparedScene>> preparing_;
    std::shared_ptr<PreparedScene> prepared_;  ///< what preparing_ made, until the hand-over
    std::shared_ptr<ScenePrep> steps_;         ///< without threads: the preparing, step by step
    bool stepsDone_ = false;
    long long askedInFrame_ = -1;
    bool ready_ = false;
    bool done_ = false;
    bool failed_ = false;
};

struct EngineConfig {
    std::filesystem::path contentDir = "content";
    std::filesystem::path dataDir;  ///< preference store and logs; empty = the XDG data directory
    std::string appName = "app";    ///< names that XDG data directory; the program sets its own
    std::uint64_t seed = 1;
    FrameSettings frame;
};

class Engine {
public:
    explicit Engine(EngineConfig cfg = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of the running game (the last one constructed and still alive).
    static Engine* current();

    // ---- the frame loop
    /// One frame with the given raw frame time (clamped to maxFrameTime).
    void frame(float rawDt);
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) frame(settings_.headlessFrameTime);
    }
    void runSeconds(float s);
    const Time& time() const { return time_; }
    /// When the frame being run began, by the steady clock: work that a thread would do in a build
    /// with threads fills a slice of the frame measured from here.
    std::chrono::steady_clock::time_point frameStartedAt() const { return frameStartedAt_; }
    FrameSettings& settings() { return settings_; }
    void setTargetFrameRate(int fps) { settings_.targetFrameRate = fps; }
    /// What a scene asks for soon after it starts: files it reads (tables) and templates it
    /// instantiates. When the scene is loaded
    /// asynchronously they are read, and one instance of each template built, in the background
    /// with the scene's file and trees, so that the frames which use them only attach.
    struct SceneNeeds {
        std::vector<std::string> files;
        std::vector<std::string> instances;
    };
    using SceneNeedsOf = std::function<SceneNeeds(const std::string& scene)>;
    void setSceneNeeds(SceneNeedsOf needs) { sceneNeeds_ = std::move(needs); }
    bool quitRequested() const { return quitRequested_; }
    void requestQuit() { quitRequested_ = true; }

    // ---- modules
    /// Components ask for their modules as they are enabled, hundreds of times in a frame that
    /// brings a world object in: the answer per module type is remembered, not searched for again.
    template <class M>
    M* module() const {
        const int slot = moduleSlot<M>();
        if (slot < kModuleSlots)
            if (const void* known = moduleOf_[slot].load(std::memory_order_relaxed))
                return known == &kNoModule ? nullptr : static_cast<M*>(const_cast<void*>(known));
        M* found = nullptr;
        for (auto& m : modules_)
            if ((found = dynamic_cast<M*>(m.get()))) break;
        if (slot < kModuleSlots)
            moduleOf_[slot].store(found ? static_cast<const void*>(found) : &kNoModule, std::memory_order_relaxed);
        return found;
    }
    EngineModule* addModule(std::unique_ptr<EngineModule> m);

    // ---- objects
    /// A new empty object, active, under parent (nullptr: the scene root). Hooks run at once.
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    /// Adopts a detached tree under parent and runs creation and activation hooks.
    GameObject* attach(std::unique_ptr<GameObject> obj, GameObject* parent);
    /// Deferred to the end of the frame.
    void destroy(GameObject* obj);
    void destroy(GameObject* obj, float delay);
    /// First active object of that name anywhere, or nullptr.
    GameObject* find(const std::string& name) const;
    GameObject* findWithTag(const std::string& tag) const;
    std::vector<GameObject*> findAllWithTag(const std::string& tag) const;
    template <class T>
    T* findComponent() const {
        T* found = nullptr;
        forEachRoot([&](GameObject& r) {
            if (!found) found = r.getComponentInChildren<T>();
        });
        return found;
    }
    const std::vector<std::unique_ptr<GameObject>>& sceneRoots() const { return sceneRoots_; }
    const std::vector<std::unique_ptr<GameObject>>& survivorRoots() const { return survivorRoots_; }
    template <class F>
    void forEachRoot(F&& f) const {
        for (size_t i = 0; i < survivorRoots_.size(); ++i) f(*survivorRoots_[i]);
        for (size_t i = 0; i < sceneRoots_.size(); ++i) f(*sceneRoots_[i]);
    }

    // ---- scenes
    std::shared_ptr<SceneLoad> loadSceneAsync(const std::string& name);
    /// Builds a scene at once (first scene, tests); false if the file could not be built.
    bool loadSceneNow(const std::string& name);
    const std::string& activeSceneName() const { return sceneName_; }

    // ---- services
    Random& random() { return random_; }
    Layers& layers() { return layers_; }
    Resources& resources() { return *resources_; }
    PrefStore& prefs() { return *prefs_; }
    const EngineConfig& config() const { return config_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    // ---- application notices (desktop loop, scripted input)
    void notifyPause(bool paused);
    void notifyFocus(bool focused);
    void notifyQuit();

    // ---- used by Component
    void scheduleInvoke(Component& c, const std::string& op, float delay);
    void cancelInvoke(Component& c, const std::string& op);
    bool isInvoking(const Component& c, const std::string& op) const;
    void startRoutine(Component& c, Routine r);
    void stopRoutines(Component& c);

    // ---- used by GameObject
    void objectActivated(GameObject& obj);
    void objectDeactivated(GameObject& obj);
    void componentEnabled(Component& c);
    void componentDisabled(Component& c);
    void moveToSurvivors(GameObject& obj);
    void reparent(GameObject& obj, GameObject* newParent);
    void componentAdded() { ++componentsAdded_; }

    /// Grows with every component added to an object of this engine: what a cache learnt
    /// from objects' component lists holds while this stays the same.
    std::uint64_t componentsAdded() const { return componentsAdded_; }

    /// Counts for summaries and tests.
    int liveObjectCount() const;
    int pendingRoutineCount() const { return static_cast<int>(routines_.size()); }
    /// Components in the per-frame update pass: those that override the update hook, and those
    /// enabled since the last pass, which has not yet found out.
    int updatingCount() const { return static_cast<int>(ticking_.size()); }

private:
    std::uint64_t componentsAdded_ = 0;
    struct RoutineRec {
        Component* owner;
        WeakLife life;
        Routine::Handle h;
        double wakeAt;
        long long wakeFrame;
        bool dead = false;
    };
    struct InvokeRec {
        Component* owner;
        WeakLife life;
        std::string op;
        double due;
        long long seq;
        bool dead = false;
    };
    struct DelayedDestroy {
        GameObject* obj;
        WeakLife life;
        double due;
    };

    void runStarts();
    void runTicks();
    void runRoutinesAndInvokes();
    void resumeRoutine(RoutineRec& r);
    void processDestroys();
    void destroyNow(GameObject* obj);
    void runDestroyHooks(GameObject& obj);
    void handOver();
    /// numbersChecked: every number of the file was found to fit a float when it was read.
    bool buildScene(const std::string& name, const Json& json, bool numbersChecked = false);
    /// Replaces the scene with built trees and runs their hooks; false (the scene kept) if the
    /// build failed. `ahead`: templates built with it, kept for the new scene's instantiates.
    bool adoptScene(const std::string& name, BuiltTrees built, PreparedScene* ahead = nullptr);
    void activateSubtree(GameObject& obj);
    void deactivateSubtree(GameObject& obj);
    std::unique_ptr<GameObject> detach(GameObject& obj);
    void bindSubtree(GameObject& obj);

    EngineConfig config_;
    FrameSettings settings_;
    Time time_;
    std::chrono::steady_clock::time_point frameStartedAt_{};
    double accumulator_ = 0;
    bool quitRequested_ = false;
    Random random_;
    Layers layers_;
    std::filesystem::path dataDir_;
    std::unique_ptr<Resources> resources_;
    SceneNeedsOf sceneNeeds_;
    std::unique_ptr<PrefStore> prefs_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    static constexpr int kModuleSlots = 48;
    static inline const char kNoModule = 0;
    static int nextModuleSlot();
    template <class M>
    static int moduleSlot() {
        static const int slot = nextModuleSlot();
        return slot;
    }
    /// Per module type (by moduleSlot), the module found or &kNoModule; null until asked. Atomic:
    /// background jobs ask too.
    mutable std::array<std::atomic<const void*>, kModuleSlots> moduleOf_{};
    void forgetModules();

    std::vector<std::unique_ptr<GameObject>> sceneRoots_;
    std::vector<std::unique_ptr<GameObject>> survivorRoots_;
    std::string sceneName_;
    std::shared_ptr<SceneLoad> pendingLoad_;

    /// Enabled, active components that update; null slots compacted each frame.
    std::vector<Component*> ticking_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> startBatch_;                            ///< the start pass's list, kept for its capacity
    std::vector<std::pair<GameObject*, WeakLife>> activationKids_;  ///< activateSubtree's snapshots
    std::vector<RoutineRec> routines_;
    std::vector<InvokeRec> invokes_;
    long long invokeSeq_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<DelayedDestroy> delayedDestroys_;
    Engine* previous_ = nullptr;
};

// Shorthands for game code, all through Engine::current().
inline Engine& engine() { return *Engine::current(); }
inline float deltaTime() { return Engine::current()->time().deltaTime; }

}  // namespace eng
