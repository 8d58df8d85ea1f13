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
    // Whether a component type is a renderer is asked once per type (componentAs): a cast per
    // component was most of this walk's time.
    auto add = [&](GameObject& o) {
        for (auto& c : o.components())
            if (auto* r = componentAs<Renderer>(c.get()); r && r->visible && r->enabled()) out.push_back(r);
    };
    engine_.forEachRoot([&](GameObject& root) { forEachActiveObject(root, add); });
    return out;
}

CameraSystem::~CameraSystem() {
    for (Renderer* r : renderers_) {
        r->listed_ = -1;
        r->listedIn_ = nullptr;
    }
}

void CameraSystem::rendererEnabled(Renderer& r) {
    if (r.listedIn_) return;
    r.listed_ = static_cast<int>(renderers_.size());
    r.listedIn_ = this;
    renderers_.push_back(&r);
}

void CameraSystem::rendererDisabled(Renderer& r) {
    if (r.listedIn_ != this || r.listed_ < 0) return;
    Renderer* last = renderers_.back();
    renderers_[static_cast<size_t>(r.listed_)] = last;
    last->listed_ = r.listed_;
    renderers_.pop_back();
    r.listed_ = -1;
    r.listedIn_ = nullptr;
}

void CameraSystem::viewTest() {
    if (cameras_.empty()) return;
    Bounds viewsStore[4];
    std::vector<Bounds> more;
    const size_t nViews = cameras_.size();
    Bounds* views = viewsStore;
    if (nViews > 4) {
        more.resize(nViews);
        views = more.data();
    }
    for (size_t i = 0; i < nViews; ++i) views[i] = cameras_[i]->viewBounds();

    const long long test = ++tests_;
    // Only objects that hear leaving the view are looked at: a pin, not every particle.
    seen_.clear();
    for (Renderer* r : renderers_) {
        if (!r->visible || !r->enabled()) continue;
        GameObject& o = r->gameObject();
        const auto& comps = o.components();
        if (r->componentsSeen_ != comps.size()) {
            r->componentsSeen_ = comps.size();
            r->hearsLeftView_ = false;
            for (const auto& c : comps) r->hearsLeftView_ |= (c->hooks() & kLeftView) != 0;
        }
        if (!r->hearsLeftView_ || !o.activeInHierarchy()) continue;
        // One read of the world pose per renderer, not one per corner.
        const Bounds lb = r->localBounds();
        const Transform& t = o.transform();
        const Vec3 p = t.position();
        const Vec3 sc = t.lossyScale();
        const float rot = t.rotation();
        auto world = [&](Vec2 l) {
            Vec2 w = rotate(Vec2{l.x * sc.x, l.y * sc.y}, rot);
            return Vec2{p.x + w.x, p.y + w.y};
        };
        Bounds b{world(lb.min), world(lb.min)};
        b.encapsulate(world({lb.max.x, lb.min.y}));
        b.encapsulate(world(lb.max));
        b.encapsulate(world({lb.min.x, lb.max.y}));
        bool inView = false;
        for (size_t i = 0; i < nViews && !inView; ++i) inView = b.intersects(views[i]);
        seen_.push_back({&o, r, inView});
    }
    // An object is in view when any of its renderers is; it left when one of them saw it at the
    // previous test and none sees it now. Objects hearing this are few (the pins), so grouping
    // their renderers pairwise costs nothing and keeps the order they were listed in.
    std::vector<std::pair<GameObject*, WeakLife>> left;
    for (size_t i = 0; i < seen_.size(); ++i) {
        if (!seen_[i].object) continue;
        GameObject* o = seen_[i].object;
        bool inView = false, seenBefore = false;
        for (size_t j = i; j < seen_.size(); ++j) {
            if (seen_[j].object != o) continue;
            inView |= seen_[j].inView;
            // Only a renderer that took part in the previous test keeps what it saw.
            const Renderer* r = seen_[j].renderer;
            if (r->seen_ && r->lastTest_ == test - 1) seenBefore = true;
        }
        for (size_t j = i; j < seen_.size(); ++j) {
            if (seen_[j].object != o) continue;
            seen_[j].renderer->seen_ = inView;
            seen_[j].renderer->lastTest_ = test;
            seen_[j].object = nullptr;
        }
        if (seenBefore && !inView) left.emplace_back(o, o->lifeToken());
    }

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
