#include "materials/SteamPuffs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/shape_renderer.h"

void SteamPuffs::at(eng::Vec2 where) {
    if (Instance && Instance->isActiveAndEnabled()) Instance->puff(where);
}

void SteamPuffs::onCreate() {
    Instance = this;
    // The scene file lists the drawings under this object, so that they are built with the scene
    // (off the main thread while the loading panel shows); those it lacks are made here.
    size_t taken = 0;
    for (const auto& child : gameObject().children()) {
        if (taken == puffs_.size()) break;
        if (auto* look = child->getComponent<eng::ShapeRenderer>()) {
            puffs_[taken].obj = child.get();
            puffs_[taken++].look = look;
        }
    }
    for (size_t i = 0; i < puffs_.size(); ++i) {
        Puff& p = puffs_[i];
        if (i >= taken) {
            p.obj = engine().createObject("Steam" + std::to_string(i), &gameObject());
            p.look = p.obj->addComponent<eng::ShapeRenderer>();
        }
        p.look->shape = "circle";
        p.look->style = "steam";
        p.look->sortingOrder = sortingOrder;
        p.look->visible = false;
    }
}

void SteamPuffs::onDestroy() {
    if (Instance == this) Instance = nullptr;
}

int SteamPuffs::live() const {
    return static_cast<int>(std::count_if(puffs_.begin(), puffs_.end(), [](const Puff& p) { return p.age >= 0; }));
}

void SteamPuffs::puff(eng::Vec2 where) {
    Puff* take = nullptr;
    for (Puff& p : puffs_) {
        if (p.age >= 0 && p.age < lifetime * 0.3f && (p.from - where).length() < spacing) return;
        if (!take || (take->age >= 0 && (p.age < 0 || p.age > take->age))) take = &p;
    }
    // Every puff up: a new one takes the oldest only once it has mostly faded, so puffs get to
    // rise instead of being started again and again at the surface.
    if (!take || !take->look || (take->age >= 0 && take->age < lifetime * 0.6f)) return;
    take->from = where;
    take->age = 0;
    // Each puff leans a little its own way, the same in every run.
    const float h = std::sin(static_cast<float>(++made_) * 12.9898f) * 43758.5453f;
    take->drift = (h - std::floor(h) - 0.5f) * 0.5f;
    place(*take);
    take->look->visible = true;
}

void SteamPuffs::onUpdate() {
    const float dt = engine().time().deltaTime;
    for (Puff& p : puffs_) {
        if (p.age < 0) continue;
        p.age += dt;
        if (p.age >= lifetime) {
            p.age = -1;
            if (p.look) p.look->visible = false;
            continue;
        }
        place(p);
    }
}

void SteamPuffs::place(Puff& p) {
    if (!p.obj || !p.look) return;
    const float t = std::clamp(p.age / lifetime, 0.0f, 1.0f);
    const float ease = 1 - (1 - t) * (1 - t);
    p.obj->transform().setPosition({p.from + eng::Vec2{p.drift * ease, rise * lifetime * ease}, -0.5f});
    const float size = startSize + (endSize - startSize) * ease;
    p.look->size = {size, size};
    // In quickly, out slowly.
    const float alpha = t < 0.15f ? t / 0.15f : 1 - (t - 0.15f) / 0.85f;
    p.look->color = {1, 1, 1, std::clamp(alpha, 0.0f, 1.0f)};
}
