#include "app/solution_player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "app/app.h"
#include "app/options.h"
#include "data/DataParam.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/threads.h"
#include "engine/core/worker_wakes.h"
#include "engine/input/input.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/ui/button.h"
#include "engine/ui/ui_system.h"
#include "level/GameController.h"
#include "level/LevelRules.h"
#include "level/LevelSolution.h"
#include "level/MapController.h"
#include "level/Tags.h"
#include "pins/KeyControl.h"
#include "pins/KeyMoveTarget.h"
#include "pins/PinShape.h"
#include "pins/SwipeControl.h"

namespace app {
namespace fs = std::filesystem;

const char* outcomeName(Outcome o) {
    switch (o) {
        case Outcome::Win:
            return "win";
        case Outcome::Lose:
            return "lose";
        case Outcome::Timeout:
            return "timeout";
        case Outcome::Error:
            return "error";
    }
    return "error";
}

namespace {

// The swipe: four moves of this many pixels, then the release one step further.
constexpr float kSwipeStep = 30.0f;
constexpr int kSwipeMoves = 4;
// The map and the hero arrive 0.1 s after the scene starts; allow for a slow start.
constexpr float kMapArrivalLimit = 3.0f;
// From the menu: a look at it before Play, and the longest the loading panel may take.
constexpr const char* kMenuScene = "MainMenu";
constexpr const char* kPlayButton = "MenuController.BtnPlayGame";
constexpr float kMenuLook = 0.5f;
constexpr float kMenuToMapLimit = 10.0f;

// A folder for the preference store of one play, removed with it.
class ScratchDir {
public:
    ScratchDir() {
        std::error_code ec;
        fs::path base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string tmpl = (base / "pinfold-play-XXXXXX").string();
        if (char* made = ::mkdtemp(tmpl.data())) path_ = made;
    }
    ~ScratchDir() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// One engine with the play scene of one level, driven frame by frame.
class Session {
public:
    explicit Session(const PlayerConfig& cfg) : cfg_(cfg) {}
    ~Session() {
        // The map's shared instance must not outlive its engine for the next session's wait.
        engine_.reset();
        MapController::Instance = nullptr;
    }

    bool start(int level, std::string& error) {
        if (level < 1 || level > DataParam::kLevelCount) {
            error = "level " + std::to_string(level) + " is outside 1.." + std::to_string(DataParam::kLevelCount);
            return false;
        }
        Options opt;
        opt.headless = true;
        opt.contentDir = cfg_.contentDir;
        opt.seed = cfg_.seed;
        if (cfg_.dataDir.empty()) {
            scratch_ = std::make_unique<ScratchDir>();
            if (scratch_->path().empty()) {
                error = "cannot make a scratch folder for the preference store";
                return false;
            }
            opt.dataDir = scratch_->path().string();
        } else {
            opt.dataDir = cfg_.dataDir;
        }
        DataParam::currentlevel = level - 1;
        DataParam::currenProcess = 0;
        // The first level plays its two-step lesson; the later ones come after it.
        DataParam::tutorial = level == 1 ? 0 : 2;
        MapController::Instance = nullptr;
        engine_ = makeEngine(opt);
        // As the game does at its start: sounds are made in the background before they play.
        if (auto* audio = engine_->module<eng::AudioSystem>()) audio->preloadAll();
        // The maps draw with the drawing module's renderers; headless it draws only for captures.
        if (!eng::DrawSystem::of(*engine_)) eng::installDrawing(*engine_);
        engine_->settings().headlessFrameTime = cfg_.frameTime;
        engine_->prefs().setInt(DataParam::TUTORIAL, DataParam::tutorial);
        if (cfg_.fromMenu) return startFromMenu(level, error);
        if (!(cfg_.sceneByHandOver ? handOver() : engine_->loadSceneNow(cfg_.scene))) {
            error = "cannot load the scene '" + cfg_.scene + "'";
            return false;
        }
        const double limit = now() + kMapArrivalLimit;
        while (!mapReady()) {
            if (now() > limit) {
                error = "the map of level " + std::to_string(level) + " did not arrive";
                return false;
            }
            frame();
        }
        return true;
    }

    eng::Engine& engine() { return *engine_; }
    double now() const { return engine_->time().time; }
    void frame() {
        // As the game's frame loop: the background workers woken in the frame start after it.
        eng::WorkerWakes::Hold hold;
        if (cfg_.beforeFrame) cfg_.beforeFrame(*engine_);
        engine_->frame(cfg_.frameTime);
        if (cfg_.onFrame) cfg_.onFrame(*engine_);
    }
    void playOn(float seconds) {
        const double end = now() + seconds;
        while (now() + 1e-9 < end) frame();
    }
    static bool decided() { return rules::decided(); }
    static eng::GameObject* mapRoot() {
        return MapController::Instance ? &MapController::Instance->gameObject() : nullptr;
    }

    eng::GameObject* findPin(const std::string& name) const {
        eng::GameObject* found = nullptr;
        if (eng::GameObject* root = mapRoot())
            root->forEachInSubtree([&](eng::GameObject& o) {
                if (!found && o.name == name && o.getComponent<KeyControl>()) found = &o;
            });
        return found;
    }

private:
    // A player who has come this far: not a first run, the lesson done, hearts to spare. He
    // looks at the menu, taps Play and waits through the loading panel.
    bool startFromMenu(int level, std::string& error) {
        eng::PrefStore& prefs = engine_->prefs();
        prefs.setString(DataParam::USERNAME, DataParam::kFirstRunUserName);
        prefs.setInt(DataParam::CURRENTLEVEL, level - 1);
        prefs.setInt(DataParam::TUTORIAL, 2);
        prefs.setInt(DataParam::COUNTHEALTH, 3);
        DataParam::tutorial = 2;
        if (!engine_->loadSceneNow(kMenuScene)) {
            error = std::string("cannot load the scene '") + kMenuScene + "'";
            return false;
        }
        playOn(kMenuLook);
        if (!tap(kPlayButton)) {
            error = std::string("the menu has no live button ") + kPlayButton;
            return false;
        }
        const double limit = now() + kMenuToMapLimit;
        do {
            frame();
            if (engine_->activeSceneName() == cfg_.scene && MapController::Instance) return true;
        } while (now() < limit);
        error = "the map of level " + std::to_string(level) + " did not arrive after Play";
        return false;
    }

    // A tap on the middle of the topmost live button with this binding.
    bool tap(const std::string& binding) {
        eng::Button* found = nullptr;
        engine_->forEachRoot([&](eng::GameObject& r) {
            for (auto* b : r.getComponentsInChildren<eng::Button>())
                if (b->onClick == binding && b->isActiveAndEnabled()) found = b;
        });
        eng::UiSystem* ui = eng::UiSystem::current();
        eng::Input* input = engine_->module<eng::Input>();
        if (!found || !ui || !input) return false;
        const eng::Vec2 at = ui->screenRectOf(found->gameObject()).center();
        input->pointerDown(at.x, at.y);
        frame();
        input->pointerUp(at.x, at.y);
        frame();
        return true;
    }

    // The loading panel's way: the file is read and parsed in the background while the panel
    // shows (the menu's frames, not played here), then the hand-over builds the scene at the end
    // of the first played frame.
    bool handOver() {
        auto load = engine_->loadSceneAsync(cfg_.scene);
        for (int i = 0; eng::kThreadsAvailable && !load->parsed() && i < 5000; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frame();
        return load->isDone() && !load->failed();
    }

    static bool mapReady() {
        return MapController::Instance && GameController::Instance && GameController::Instance->objPlayer;
    }

    const PlayerConfig& cfg_;
    std::unique_ptr<ScratchDir> scratch_;
    std::unique_ptr<eng::Engine> engine_;
};

// Screen direction of a pull for the pin's tag as it is now (a sliding pin turns it around).
std::optional<eng::Vec2> pullDirection(const std::string& tag) {
    if (tag == tags::kKeyTop) return eng::Vec2{0, 1};
    if (tag == tags::kKeyBottom) return eng::Vec2{0, -1};
    if (tag == tags::kKeyRight) return eng::Vec2{1, 0};
    if (tag == tags::kKeyLeft) return eng::Vec2{-1, 0};
    return std::nullopt;
}

}  // namespace

std::string pressProblem(eng::Engine& engine, eng::GameObject& pin, eng::Vec2* at) {
    if (!pin.activeInHierarchy()) return "it is gone";
    auto shape = PinShape::of(pin);
    if (!shape) return "it has no pin drawing";
    eng::Camera* cam = eng::Camera::main(engine);
    if (!cam) return "there is no camera";
    // A player aims at the middle of the bar he sees, nowhere else.
    const eng::Vec2 s = cam->worldToScreen(shape->centre);
    const eng::Vec2 screen = cam->screenSize();
    if (s.x < 0 || s.y < 0 || s.x > screen.x || s.y > screen.y) return "the middle of its bar is off the screen";
    if (eng::UiSystem* ui = eng::UiSystem::current(); ui && ui->buttonAt(s))
        return "the middle of its bar lies under a button";
    eng::RaycastHit hit = SwipeControl::pickAt(engine, shape->centre);
    if (hit.object != &pin)
        return hit.object ? "a press on the middle of its bar picks '" + hit.object->name + "'"
                          : "a press on the middle of its bar picks nothing";
    if (at) *at = shape->centre;
    return {};
}

std::optional<eng::Vec2> pressPointOf(eng::Engine& engine, eng::GameObject& pin) {
    eng::Vec2 at;
    if (!pressProblem(engine, pin, &at).empty()) return std::nullopt;
    return at;
}

std::optional<eng::Vec2> swipeDirectionOf(eng::Engine& engine, eng::GameObject& pin, std::string* problem) {
    auto fail = [&](std::string why) -> std::optional<eng::Vec2> {
        if (problem) *problem = std::move(why);
        return std::nullopt;
    };
    auto shape = PinShape::of(pin);
    eng::Camera* cam = eng::Camera::main(engine);
    if (!shape || !cam) return fail("it has no pin drawing");
    const auto pull = pullDirection(pin.tag);
    if (!pull) return fail("it has no pin tag");
    const eng::Vec2 toward =
        (cam->worldToScreen(shape->centre + shape->towardHandle()) - cam->worldToScreen(shape->centre)).normalized();
    if (SwipeControl::acceptsTravel(pin.tag, toward * kSwipeStep) && dot(toward, *pull) > 0.5f) return toward;
    // A sliding pin turns around at its stop while its grip stays where it is drawn: the way
    // back is the other way.
    if (pin.getComponent<KeyMoveTarget>()) return *pull;
    return fail("its grip is drawn against its pull (" + pin.tag + ")");
}

std::optional<MapInfo> inspectLevel(const PlayerConfig& cfg, int level, std::string& error) {
    Session s(cfg);
    if (!s.start(level, error)) return std::nullopt;
    // One more frame, so that the pins' start hooks have set up their touch areas.
    s.frame();
    MapInfo info;
    eng::GameObject* root = Session::mapRoot();
    eng::Camera* cam = eng::Camera::main(s.engine());
    if (!root) {
        error = "the map went away";
        return std::nullopt;
    }
    root->forEachInSubtree([&](eng::GameObject& o) {
        auto* key = o.getComponent<KeyControl>();
        if (!key) return;
        info.pins.push_back(o.name);
        if (o.getComponent<KeyMoveTarget>()) info.sliding.push_back(o.name);
        eng::BoxCollider* touch = key->touchCollider();
        if (!touch || !cam) return;
        const eng::Vec3 scale = o.transform().lossyScale();
        const float across = std::min(std::fabs(touch->size().x * scale.x), std::fabs(touch->size().y * scale.y));
        const eng::Vec2 at = o.transform().position().xy();
        const float px = (cam->worldToScreen(at + eng::Vec2{across, 0}) - cam->worldToScreen(at)).length();
        if (info.narrowestTouch == 0 || px < info.narrowestTouch) info.narrowestTouch = px;
    });
    if (auto* sol = root->getComponent<LevelSolution>()) {
        info.hasSolution = true;
        info.solution = sol->solution;
        info.losing = sol->losing;
        info.idea = sol->idea;
    }
    return info;
}

PlayResult playLevel(const PlayerConfig& cfg, int level, const PullPlan& plan) {
    PlayResult r;
    Session s(cfg);
    if (!s.start(level, r.detail)) return r;
    const double t0 = s.now();
    auto finish = [&](Outcome o, std::string detail = {}) {
        r.outcome = o;
        r.seconds = s.now() - t0;
        if (!detail.empty()) r.detail = std::move(detail);
        return r;
    };
    auto decidedResult = [&] {
        finish(GameController::stateGame == GameController::StateGame::Win ? Outcome::Win : Outcome::Lose);
        s.playOn(cfg.playOn);
        return r;
    };
    eng::Input* input = s.engine().module<eng::Input>();
    eng::Camera* cam = eng::Camera::main(s.engine());
    if (!input || !cam) return finish(Outcome::Error, "the play scene has no input or no camera");

    double nextPress = t0 + plan.settle;
    for (std::size_t index = 0; index < plan.pins.size(); ++index) {
        const std::string& name = plan.pins[index];
        eng::GameObject* pin = s.findPin(name);
        if (!pin) return finish(Outcome::Error, "the map has no pin named '" + name + "'");
        while (s.now() + 1e-9 < nextPress) {
            s.frame();
            if (Session::decided()) return decidedResult();
        }
        // Counted in frames, not seconds, so that a shift of n frames is n frames on any clock.
        for (int late = index < plan.lateFrames.size() ? plan.lateFrames[index] : 0; late > 0; --late) {
            s.frame();
            if (Session::decided()) return decidedResult();
        }
        // A covered pin (the first level's lesson) is waited for, as a player waits for the hint,
        // and so is a sliding pin still on its way: it turns around only at its stop.
        const double giveUp = s.now() + plan.timeout;
        auto* key = pin->getComponent<KeyControl>();
        eng::Vec2 at;
        std::string problem;
        while ((key && key->canMove) || !(problem = pressProblem(s.engine(), *pin, &at)).empty()) {
            if (!pin->activeInHierarchy()) return finish(Outcome::Error, "pin '" + name + "' is gone before its pull");
            // The order cannot be played as written: the level is left undecided.
            if (s.now() > giveUp)
                return finish(Outcome::Timeout, "pin '" + name + "' cannot be pressed: " +
                                                    (problem.empty() ? "it keeps moving" : problem));
            s.frame();
            if (Session::decided()) return decidedResult();
        }
        auto dir = swipeDirectionOf(s.engine(), *pin, &problem);
        if (!dir) return finish(Outcome::Error, "pin '" + name + "': " + problem);
        const eng::Vec2 from = cam->worldToScreen(at);
        input->pointerDown(from.x, from.y);
        s.frame();
        for (int i = 1; i <= kSwipeMoves; ++i) {
            const eng::Vec2 p = from + *dir * (kSwipeStep * static_cast<float>(i));
            input->pointerMove(p.x, p.y);
            s.frame();
        }
        const eng::Vec2 to = from + *dir * (kSwipeStep * static_cast<float>(kSwipeMoves + 1));
        input->pointerUp(to.x, to.y);
        s.frame();
        // Once the outcome is known (a goal touched, the gold lost) pins rightly refuse swipes;
        // the order then waits for the level's decision like any other.
        if (pin->activeInHierarchy() && key && !key->canMove && !rules::outcomeKnown())
            return finish(Outcome::Error, "the swipe on pin '" + name + "' was not taken");
        ++r.pulled;
        if (Session::decided()) return decidedResult();
        nextPress = s.now() + plan.pause;
    }
    const double end = s.now() + plan.timeout;
    while (s.now() < end) {
        s.frame();
        if (Session::decided()) return decidedResult();
    }
    return finish(Outcome::Timeout);
}

int runDemo(const PlayerConfig& cfg, int levels) {
    int won = 0;
    for (int level = 1; level <= levels; ++level) {
        std::string error;
        auto info = inspectLevel(cfg, level, error);
        if (!info) {
            std::printf("level %d: cannot be played: %s\n", level, error.c_str());
            continue;
        }
        if (!info->hasSolution || info->solution.empty()) {
            std::printf("level %d: no stored solution\n", level);
            continue;
        }
        PullPlan plan;
        plan.pins = info->solution;
        PlayResult r = playLevel(cfg, level, plan);
        std::string order;
        for (const auto& p : info->solution) order += (order.empty() ? "" : ", ") + p;
        std::printf("level %d: %s after %.1f s (pulled %s)%s%s\n", level, outcomeName(r.outcome), r.seconds,
                    order.c_str(), r.detail.empty() ? "" : ": ", r.detail.c_str());
        std::fflush(stdout);
        if (r.outcome == Outcome::Win) ++won;
    }
    std::printf("demo: %d of %d levels won\n", won, levels);
    return won == levels ? 0 : 1;
}

int runDemo(const Options& opt) {
    PlayerConfig cfg;
    cfg.contentDir = opt.contentDir;
    // Without --data-dir the demo keeps away from the player's own record.
    cfg.dataDir = opt.dataDir;
    cfg.seed = opt.seed;
    return runDemo(cfg, opt.demoLevels);
}

}  // namespace app
