#include "engine/render/camera_system.h"

#include <algorithm>

#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"

namespace eng {

CameraSystem::CameraSystem(Engine& engine) : engine_(engine) {}

void CameraSystem::cameraEnabled(Camera& c) {
    if (std::find(cameras_.begin(), cameras_.end(), &c) == cameras_.end()) cameras_.push_back(&c);
}

void CameraSystem::cameraDisabled(Camera& c) {
    cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), &c), cameras_.end());
}

Camera* CameraSystem::mainCamera() const {
    for (Camera* c : cameras_)
        if (c->gameObject().compareTag("MainCamera")) return c;
    return cameras_.empty() ? nullptr : cameras_.front();
}

namespace {
template <class F>
void forEachActiveObject(GameObject& o, F& f) {
    if (!o.activeSelf()) return;
    f(o);
    for (size_t i = 0; i < o.children().size(); ++i) forEachActiveObject(*o.children()[i], f);
}
}  // namespace

std::vector<Renderer*> CameraSystem::shownRenderers() const {
    std::vector<Renderer*> out;
    auto add = [&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->visible && r->enabled()) out.push_back(r);
    };
    engine_.forEachRoot([&](GameObject& root) { forEachActiveObject(root, add); });
    return out;
}

void CameraSystem::viewTest() {
    if (cameras_.empty()) return;
    std::vector<Bounds> views;
    views.reserve(cameras_.size());
    for (Camera* c : cameras_) views.push_back(c->viewBounds());

    const long long test = ++tests_;
    std::vector<std::pair<GameObject*, WeakLife>> left;
    std::vector<Renderer*> mine;
    auto visit = [&](GameObject& o) {
        mine.clear();
        for (auto& c : o.components())
            if (auto* r = dynamic_cast<Renderer*>(c.get()); r && r->visible && r->enabled()) mine.push_back(r);
        if (mine.empty()) return;
        bool inView = false, seenBefore = false;
        for (Renderer* r : mine) {
            // Only a renderer that took part in the previous test keeps what it saw.
            if (r->seen_ && r->lastTest_ == test - 1) seenBefore = true;
            if (!inView) {
                Bounds b = r->worldBounds();
                for (const Bounds& v : views)
                    if (b.intersects(v)) {
                        inView = true;
                        break;
                    }
            }
        }
        for (Renderer* r : mine) {
            r->seen_ = inView;
            r->lastTest_ = test;
        }
        if (seenBefore && !inView) left.emplace_back(&o, o.lifeToken());
    };
    engine_.forEachRoot([&](GameObject& root) { forEachActiveObject(root, visit); });

    // Told after the walk: handlers may destroy, deactivate or create objects.
    for (auto& [obj, life] : left) {
        if (life.expired()) continue;
        std::vector<std::pair<Component*, WeakLife>> comps;
        for (auto& c : obj->components()) comps.emplace_back(c.get(), c->lifeToken());
        for (auto& [c, cl] : comps) {
            if (life.expired() || !obj->activeInHierarchy()) break;
            if (!cl.expired() && c->enabled()) c->onLeftView();
        }
    }
}

CameraSystem& installRender(Engine& engine) {
    auto& reg = registry();
    reg.component<Camera>("Camera")
        .field("orthographicSize", &Camera::orthographicSize)
        .field("background", &Camera::background)
        .field("depth", &Camera::depth);
    {
        auto b = reg.component<Renderer>("Renderer");
        rendererFields(b);
    }
    CameraSystem* cs = engine.module<CameraSystem>();
    if (!cs) cs = static_cast<CameraSystem*>(engine.addModule(std::make_unique<CameraSystem>(engine)));
    if (Input* in = engine.module<Input>()) {
        const Engine* e = &engine;
        in->setWorldToScreen([e](Vec2 world) -> std::optional<Vec2> {
            Camera* cam = Camera::main(*e);
            if (!cam) return std::nullopt;
            return cam->worldToScreen(world);
        });
    }
    return *cs;
}

}  // namespace eng
