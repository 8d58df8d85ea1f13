// The game in a web page: the canvas is the window, the page's audio plays the mixer, the browser's
// storage keeps the record. The browser calls one frame per screen refresh.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/desktop_ads.h"
#include "app/solution_player.h"
#include "data/DataParam.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/audio/web_audio_backend.h"
#include "engine/core/engine.h"
#include "engine/core/url.h"
#include "engine/core/web_page.h"
#include "engine/prefs/pref_store.h"
#include "engine/prefs/web_storage.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/web_window.h"
#include "engine/render/window_events.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "level/LevelSolution.h"
#include "level/Tags.h"
#include "sdk/ads/ad_network.h"

namespace {

using Json = nlohmann::json;

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Per-frame figures of one scene, in milliseconds: the update alone and the drawing.
struct SceneTimes {
    std::vector<double> logicMs, drawMs;
};

class WebGame {
public:
    bool start() {
        opt_.dataDir = "/pinfold";
        opt_.contentDir = "/content";
        // The game's events go to the browser's console, one name a line.
        opt_.events = true;
        std::string err;
        if (!window_.open("#canvas", err)) {
            std::fprintf(stderr, "pinfold: %s\n", err.c_str());
            return false;
        }
        eng::webstore::restore(opt_.dataDir);
        eng::url::setOpener(eng::webpage::openUrl);
        const double t0 = eng::webpage::nowMs();
        engine_ = app::makeEngine(opt_, eng::openWebAudio());
        // Sounds are made from the start, a slice of each frame, before the scenes play them.
        if (auto* audio = engine_->module<eng::AudioSystem>()) audio->preloadAll();
        const double t1 = eng::webpage::nowMs();
        draw_ = eng::DrawSystem::of(*engine_);
        if (!draw_) {
            std::fprintf(stderr, "pinfold: no drawing module\n");
            return false;
        }
        draw_->setDrawEveryFrame(true);
        int w = 0, h = 0;
        window_.drawableSize(w, h);
        draw_->setSurfaceSize(w, h);
        if (!app::startFirstScene(*engine_, opt_)) return false;
        const double t2 = eng::webpage::nowMs();
        std::printf("pinfold: main at %.0f ms; engine %.0f ms, first scene %.0f ms\n", t0, t1 - t0, t2 - t1);
        if (auto* net = engine_->module<sdk::ads::AdNetwork>()) ads_.emplace(*net, *draw_);
        router_ = std::make_unique<eng::WindowEventRouter>(*engine_, *draw_);
        saves_ = engine_->prefs().saveCount();
        window_.setOnLeaving([this] { handleEvents(); });
        last_ = eng::webpage::nowMs();
        return true;
    }

    void frame() {
        handleEvents();
        if (router_->quit() || engine_->quitRequested()) return;
        const double start = eng::webpage::nowMs();
        if (router_->paused()) {
            last_ = start;
            return;
        }
        const double dt = (start - last_) / 1000.0;
        last_ = start;
        if (ads_) ads_->update(static_cast<float>(dt));
        const long long drawnBefore = draw_->framesDrawn();
        engine_->frame(static_cast<float>(dt));
        const double frameMs = eng::webpage::nowMs() - start;
        window_.present(draw_->surface());
        keepRecord();
        const double drawMs = draw_->framesDrawn() > drawnBefore ? draw_->lastDrawMs() : 0.0;
        SceneTimes& t = times_[engine_->activeSceneName()];
        if (t.logicMs.size() < 100000) {
            t.logicMs.push_back(std::max(0.0, frameMs - drawMs));
            t.drawMs.push_back(drawMs);
        }
    }

    std::string query(const std::string& what) {
        if (what == "state") return state().dump();
        if (what == "frame") return std::to_string(engine_->time().frameCount);
        if (what == "stats") return stats().dump();
        if (what == "clearStats") {
            times_.clear();
            return "true";
        }
        return "null";
    }

private:
    void handleEvents() {
        events_.clear();
        window_.pollEvents(events_);
        for (const auto& e : events_) {
            if (ads_ && ads_->handle(e)) continue;
            router_->apply(e);
        }
        // A hidden tab may be closed before its next frame: what the pause saved is kept now.
        keepRecord();
    }

    // Every save of the store reaches the browser's storage before the frame ends.
    void keepRecord() {
        const int saves = engine_->prefs().saveCount();
        if (saves == saves_) return;
        saves_ = saves;
        engine_->prefs().flush();  // the file is whole on the page's disk before it is kept
        const auto& file = engine_->prefs().file();
        eng::webstore::persist(file);
        eng::webstore::persist(file.string() + ".bak");
    }

    // Screen pixel (y up, in the view) to the page's CSS pixel on the canvas.
    Json toPage(eng::Vec2 screen) const {
        const auto v = draw_->view();
        const float wx = static_cast<float>(v.x) + screen.x;
        const float wy = static_cast<float>(v.y + v.h) - screen.y;
        const eng::Vec2 one = window_.toDrawable(1.0, 1.0);
        return Json::array({wx / one.x, wy / one.y});
    }

    // What the page shows, for tests: the scene, the texts on screen, the record, and each pin
    // with where a finger presses it and where its swipe ends.
    Json state() const {
        Json j;
        j["scene"] = engine_->activeSceneName();
        j["frame"] = engine_->time().frameCount;
        j["paused"] = router_->paused();
        eng::ClipLibrary& sounds = eng::ClipLibrary::shared();
        j["sounds"] = {{"known", sounds.clipCount()}, {"making", !sounds.idle()}};
        Json texts = Json::array();
        engine_->forEachRoot([&](eng::GameObject& r) {
            r.forEachInSubtree([&](eng::GameObject& o) {
                if (!o.activeInHierarchy()) return;
                if (auto* t = o.getComponent<eng::Text>(); t && t->isActiveAndEnabled() && !t->text.empty())
                    texts.push_back(t->text);
            });
        });
        j["texts"] = texts;
        Json buttons = Json::array();
        if (auto* ui = engine_->module<eng::UiSystem>()) {
            engine_->forEachRoot([&](eng::GameObject& r) {
                r.forEachInSubtree([&](eng::GameObject& o) {
                    auto* b = o.activeInHierarchy() ? o.getComponent<eng::Button>() : nullptr;
                    if (!b || !b->isActiveAndEnabled()) return;
                    buttons.push_back({{"name", o.name},
                                       {"onClick", b->onClick},
                                       {"at", toPage(ui->screenRectOf(o).normalized().center())}});
                });
            });
        }
        j["buttons"] = buttons;
        Json rec = Json::object();
        for (const auto& [k, v] : engine_->prefs().ints()) rec[k] = v;
        j["record"] = rec;
        j["saves"] = engine_->prefs().saveCount();
        j["player"] = {{"currentlevel", DataParam::currentlevel},
                       {"totalGold", DataParam::totalGold},
                       {"healthcount", DataParam::healthcount}};
        Json solution = Json::array();
        if (auto* sol = engine_->findComponent<LevelSolution>())
            for (const auto& p : sol->solution) solution.push_back(p);
        j["solution"] = solution;
        Json pins = Json::array();
        eng::Camera* cam = eng::Camera::main(*engine_);
        const auto v = draw_->view();
        const float swipe = 0.12f * static_cast<float>(v.h);
        for (const char* tag : {tags::kKeyTop, tags::kKeyBottom, tags::kKeyLeft, tags::kKeyRight}) {
            for (eng::GameObject* pin : engine_->findAllWithTag(tag)) {
                auto p = cam ? app::pressPointOf(*engine_, *pin) : std::nullopt;
                if (!p) continue;
                const eng::Vec2 s = cam->worldToScreen(*p);
                const std::string t = tag;
                const eng::Vec2 dir = t == tags::kKeyTop      ? eng::Vec2{0, 1}
                                      : t == tags::kKeyBottom ? eng::Vec2{0, -1}
                                      : t == tags::kKeyRight  ? eng::Vec2{1, 0}
                                                              : eng::Vec2{-1, 0};
                pins.push_back({{"name", pin->name},
                                {"tag", t},
                                {"press", toPage(s)},
                                {"release", toPage({s.x + dir.x * swipe, s.y + dir.y * swipe})}});
            }
        }
        j["pins"] = pins;
        return j;
    }

    Json stats() const {
        Json j = Json::object();
        for (const auto& [scene, t] : times_) {
            // The eight slowest updates as [frame, ms], frames counted from the scene's first; the
            // slowest of all first, the earlier frame first among equals.
            const std::vector<double>& ms = t.logicMs;
            std::vector<size_t> idx(ms.size());
            for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
            const size_t shown = std::min<size_t>(8, idx.size());
            std::partial_sort(idx.begin(), idx.begin() + static_cast<std::ptrdiff_t>(shown), idx.end(),
                              [&ms](size_t a, size_t b) { return ms[a] > ms[b] || (ms[a] == ms[b] && a < b); });
            Json top = Json::array();
            for (size_t i = 0; i < shown; ++i) top.push_back({idx[i], ms[idx[i]]});
            // The slowest drawing, the earlier frame among equals: a whole picture (a scene's first).
            const auto drawMax = std::max_element(t.drawMs.begin(), t.drawMs.end());
            j[scene] = {{"frames", t.logicMs.size()},
                        {"logicMedianMs", median(t.logicMs)},
                        {"logicMaxMs", shown ? ms[idx[0]] : 0.0},
                        {"logicMaxFrame", shown ? idx[0] : 0},
                        {"top", top},
                        {"drawMedianMs", median(t.drawMs)},
                        {"drawMaxMs", drawMax != t.drawMs.end() ? *drawMax : 0.0},
                        {"drawMaxFrame", drawMax != t.drawMs.end() ? drawMax - t.drawMs.begin() : 0}};
        }
        return j;
    }

    app::Options opt_;
    eng::WebWindow window_;
    std::unique_ptr<eng::Engine> engine_;
    eng::DrawSystem* draw_ = nullptr;
    std::optional<app::AdOverlay> ads_;
    std::unique_ptr<eng::WindowEventRouter> router_;
    std::vector<eng::WindowEvent> events_;
    std::map<std::string, SceneTimes> times_;
    double last_ = 0;
    int saves_ = 0;
};

// The page outlives main(); so does the game.
std::unique_ptr<WebGame> gGame;

}  // namespace

int main() {
    gGame = std::make_unique<WebGame>();
    if (!gGame->start()) return 1;
    eng::webpage::exposeQuery([](const std::string& what) { return gGame->query(what); });
    eng::webpage::runEveryFrame([] { gGame->frame(); });
    return 0;
}
