#include "frontend/TutorialManager.h"

#include <cmath>

#include "data/DataParam.h"
#include "data/PlayerRecord.h"
#include "engine/core/engine.h"
#include "engine/physics/box_collider.h"
#include "engine/prefs/pref_store.h"
#include "engine/render/camera.h"
#include "engine/render/draw_system.h"
#include "engine/render/font.h"
#include "engine/render/looks.h"
#include "engine/render/renderer.h"
#include "frontend/TutorialHand.h"
#include "level/MapController.h"
#include "level/Tags.h"
#include "pins/KeyControl.h"

TutorialManager* TutorialManager::Instance = nullptr;

namespace {
void show(eng::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
void enable(eng::Collider* c, bool on) {
    if (c) c->setEnabled(on);
}
}  // namespace

void TutorialManager::onCreate() { Instance = this; }

void TutorialManager::onDestroy() {
    showHint(false);
    if (Instance == this) Instance = nullptr;
}

void TutorialManager::showHint(bool on) {
    // The content's markers only say where the hints stand; the hint itself is drawn over the scene.
    for (eng::GameObject* hand : {handTuto1, handTuto2})
        if (hand)
            for (auto* r : hand->getComponents<eng::Renderer>()) r->visible = !on;
    eng::DrawSystem* draw = eng::DrawSystem::of(engine());
    if (!draw || on == (overlay_ != 0)) return;
    if (on)
        overlay_ = draw->addOverlay([this](eng::OverlayContext& ctx) { drawHint(ctx); });
    else {
        draw->removeOverlay(overlay_);
        overlay_ = 0;
    }
}

namespace {

// Reference pixels of the HUD above and below the puzzle.
constexpr float kHudTop = 205, kHudBottom = 130;

// The pin a hand hint stands at: the shown pin nearest it.
eng::GameObject* pinNear(const eng::Engine& e, eng::Vec2 at) {
    eng::GameObject* best = nullptr;
    float bestD = 1e30f;
    for (const char* tag : {tags::kKeyTop, tags::kKeyBottom, tags::kKeyLeft, tags::kKeyRight})
        for (eng::GameObject* o : e.findAllWithTag(tag)) {
            const float d = (o->transform().position().xy() - at).sqrLength();
            if (o->activeInHierarchy() && d < bestD) best = o, bestD = d;
        }
    return best;
}

bool boundsOf(const eng::GameObject& o, eng::Bounds& out) {
    bool any = false;
    for (eng::Renderer* r : o.getComponentsInChildren<eng::Renderer>()) {
        if (!r->isShown()) continue;
        const eng::Bounds b = r->worldBounds();
        if (!any)
            out = b;
        else {
            out.encapsulate(b.min);
            out.encapsulate(b.max);
        }
        any = true;
    }
    return any;
}

}  // namespace

void TutorialManager::drawHint(eng::OverlayContext& ctx) {
    eng::GameObject* hand = handTuto2 && handTuto2->activeInHierarchy()   ? handTuto2
                            : handTuto1 && handTuto1->activeInHierarchy() ? handTuto1
                                                                          : nullptr;
    eng::Camera* cam = eng::Camera::main(engine());
    if (!hand || !cam) return;
    const eng::Vec2 handAt = hand->transform().position().xy();
    eng::GameObject* pin = pinNear(engine(), handAt);
    if (!pin) return;
    const eng::Vec2 pinAt = pin->transform().position().xy();
    const eng::Vec2 dir = TutorialHand::pullOf(pin->tag);
    // The press lands on the pin's bar, level with the marker.
    const eng::Vec2 start = dir.x != 0 ? eng::Vec2{handAt.x, pinAt.y} : eng::Vec2{pinAt.x, handAt.y};

    const float vx = static_cast<float>(ctx.view.x), vy = static_cast<float>(ctx.view.y),
                vh = static_cast<float>(ctx.view.h);
    auto px = [&](eng::Vec2 w) {
        const eng::Vec2 s = cam->worldToScreen(w);
        return eng::Vec2{vx + s.x, vy + vh - s.y};
    };
    const float ppu = (px({1, 0}) - px({0, 0})).length();
    const float k = ctx.uiScale;
    eng::gfx::Painter p(ctx.list);

    // The puzzle dims but for the pin to pull and the goal; the HUD's bands above and below it
    // stay readable.
    eng::gfx::Path mask;
    const float top = vy + kHudTop * k, bottom = vy + vh - kHudBottom * k;
    eng::gfx::Painter::addRoundBox(mask, {vx + static_cast<float>(ctx.view.w) * 0.5f, (top + bottom) * 0.5f},
                                   {static_cast<float>(ctx.view.w), bottom - top}, 0, 0);
    eng::Bounds pb;
    if (boundsOf(*pin, pb)) {
        const eng::Vec2 a = px(pb.min), b = px(pb.max);
        const eng::Vec2 c = (a + b) * 0.5f;
        const eng::Vec2 size{std::fabs(b.x - a.x) + 0.5f * ppu, std::fabs(b.y - a.y) + 0.5f * ppu};
        eng::gfx::Painter::addRoundBox(mask, c, size, 0.25f * ppu, 4, true);
    }
    eng::GameObject* gold = MapController::Instance ? MapController::Instance->gold : nullptr;
    eng::Bounds gb;
    const bool goal = gold && gold->activeInHierarchy() && boundsOf(*gold, gb);
    eng::Vec2 goalAt;
    float goalR = 0;
    if (goal) {
        goalAt = px((gb.min + gb.max) * 0.5f);
        goalR = std::max(gb.max.x - gb.min.x, gb.max.y - gb.min.y) * 0.5f * ppu + 0.35f * ppu;
        eng::gfx::Painter::addEllipse(mask, goalAt, {goalR, goalR}, 40, true);
    }
    p.path(std::move(mask), eng::gfx::Paint::solid({0, 0, 0, 0.45f}));

    // The goal: a ring that breathes, and its name.
    if (goal) {
        const float pulse = 1 + 0.08f * std::sin(static_cast<float>(ctx.time) * 4.0f);
        p.strokeCircle(goalAt, goalR * pulse, 5 * k, eng::gfx::Paint::solid({1, 0.85f, 0.25f, 0.95f}));
        eng::gfx::DrawList::TextCmd t;
        t.text = "GOAL";
        t.px = 34 * k;
        t.font = &ctx.font;
        t.color = {1, 0.9f, 0.35f, 1};
        t.outline = 3 * k;
        t.outlineColor = {0.1f, 0.08f, 0.15f, 0.9f};
        t.pen = {goalAt.x - ctx.font.measure(t.text, t.px) * 0.5f, goalAt.y - goalR * pulse - 12 * k};
        ctx.list.text(std::move(t));
    }

    // The way to swipe: an arrow from the press to where the drag ends.
    const eng::Vec2 a = px(start), b = px(start + dir * TutorialHand::kSwipeLength);
    const eng::Vec2 along = (b - a).normalized(), side{-along.y, along.x};
    const eng::gfx::Paint white = eng::gfx::Paint::solid({1, 1, 1, 0.85f});
    const float head = 26 * k;
    p.polyline({a, b - along * head * 0.8f}, 10 * k, white);
    p.polygon({b, b - along * head + side * head * 0.7f, b - along * head - side * head * 0.7f}, white);

    // The hand: its fingertip on the moving press point.
    const float alpha = TutorialHand::opacity(ctx.time);
    if (alpha <= 0.01f) return;
    const eng::Vec2 tip = px(TutorialHand::at(start, dir, ctx.time));
    const float side2 = 120 * k;
    eng::looks::drawImage(p, {{tip.x - side2 * 0.5f, tip.y - side2 * 0.02f}, {side2, side2}}, "hand", {1, 1, 1, alpha},
                          0, k, false, false, ctx.time);
}

eng::Collider* TutorialManager::key2Collider() const {
    if (!key2) return nullptr;
    // The collider a press picks the pin by; a pin's solid bar must keep holding what it holds.
    if (auto* key = key2->getComponent<KeyControl>()) return key->touchCollider();
    return key2->getComponent<eng::BoxCollider>();
}

void TutorialManager::onStart() {
    // The pins of this level write the progress into the store when they start, and the
    // engine may start them after this component. Writing it the same way first makes the
    // set-up read what they will write whatever the order: a finished lesson whose last step
    // has not been saved yet must not lock the second pin again, since no step would free it.
    KeyControl::ClampTutorial();
    const int stored = engine().prefs().getInt(DataParam::TUTORIAL, 0);
    if (stored <= 0) {
        showHint(true);
        show(handTuto2, false);
        show(handTuto1, true);
        enable(maskKey2, true);
        enable(key2Collider(), false);
    } else {
        enable(key2Collider(), true);
        enable(maskKey2, false);
        show(handTuto2, false);
        show(handTuto1, false);
    }
}

void TutorialManager::Step1() {
    DataParam::tutorial += 1;
    enable(key2Collider(), true);
    enable(maskKey2, false);
    show(handTuto1, false);
    show(handTuto2, true);
}

void TutorialManager::Step2() {
    DataParam::tutorial += 1;
    // A finished lesson is never asked again, even if the game dies before the level ends.
    PlayerRecord::save();
    show(handTuto1, false);
    show(handTuto2, false);
    showHint(false);
}
