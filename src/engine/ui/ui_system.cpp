/*
 * Fits a 720 x 1280 layout to the real screen, flattens the scene's widgets into a sorted draw
 * list and turns pointer input into button clicks and slider values. One scene walk collects what
 * to draw and another finds the topmost blocking widget under a point; both must rank widgets
 * alike, so that a press lands on what is seen on top. beginFrame uses the second walk and
 * remembers the held button or slider between frames. Frames come from ui_layout in reference
 * pixels, and the fit to the screen is applied here last.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <optional>

#include "engine/core/reflect.h"
#include "engine/input/input.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_layout.h"

namespace eng {

UiSystem::UiSystem(Engine& engine) : engine_(engine) {}

UiSystem* UiSystem::current() {
    Engine* e = Engine::current();
    return e ? e->module<UiSystem>() : nullptr;
}

// Without an Input module the reference size stands in, which makes scale() 1 and offset() zero.
Vec2 UiSystem::screenSize() const {
    if (Input* in = engine_.module<Input>()) return in->screenSize();
    return {kRefWidth, kRefHeight};
}

float UiSystem::scale() const {
    Vec2 s = screenSize();
    return std::min(s.x / kRefWidth, s.y / kRefHeight);
}

// The space left over is split evenly. On a 1440 x 1280 screen scale() is min(2, 1) = 1, so x gets
// (1440 - 720) / 2 = 360 and y gets 0.
Vec2 UiSystem::offset() const {
    Vec2 s = screenSize();
    float k = scale();
    return {(s.x - kRefWidth * k) * 0.5f, (s.y - kRefHeight * k) * 0.5f};
}

Vec2 UiSystem::refToScreen(Vec2 ref) const { return offset() + ref * scale(); }

Vec2 UiSystem::screenToRef(Vec2 screen) const {
    float k = scale();
    // A screen with a zero side has scale 0; the origin is returned instead of dividing by it.
    return k > 0 ? (screen - offset()) / k : Vec2{};
}

UiRect UiSystem::rectOf(const GameObject& obj) const { return ui_layout::frameOf(obj).rect; }

UiRect UiSystem::screenRectOf(const GameObject& obj) const {
    UiRect r = rectOf(obj);
    return {refToScreen(r.min), r.size * scale()};
}

namespace {
// Walks depth first, an object before its children, and adds one item per enabled widget. Widgets
// on the same object share its frame. An inactive object hides its whole subtree.
struct Collect {
    // The fit to the screen, the same for every widget of the walk.
    const float k;
    const Vec2 offset;
    struct Item {
        UiDrawItem draw;
        int order;
    };
    std::vector<Item> items;

    void visit(const GameObject& obj, const ui_layout::Frame& parent, int order) {
        if (!obj.activeSelf()) return;
        ui_layout::Frame f = ui_layout::place(parent, obj);
        // A canvas's order replaces the inherited one for its subtree and is not added to it:
        // order 5 inside order 10 draws as 5.
        if (auto* c = obj.getComponent<Canvas>(); c && c->enabled()) order = c->sortOrder;
        for (auto& comp : obj.components()) {
            auto* w = componentAs<Widget>(comp.get());
            if (!w || !w->enabled()) continue;
            // place() has normalized the rect, but f.scale keeps its sign, so a mirrored widget
            // carries a negative pixelScale.
            items.push_back({{w, {offset + f.rect.min * k, f.rect.size * k}, f.scale * k, f.tint}, order});
        }
        for (auto& ch : obj.children()) visit(*ch, f, order);
    }
};
}  // namespace

std::vector<UiDrawItem> UiSystem::drawList() const {
    Collect c{scale(), offset(), {}};
    engine_.forEachRoot([&](GameObject& root) { c.visit(root, ui_layout::referenceFrame(), 0); });
    // The sort must be stable: within one order the walk's sequence decides, putting children over
    // parents and later siblings over earlier ones.
    std::stable_sort(c.items.begin(), c.items.end(), [](const auto& a, const auto& b) { return a.order < b.order; });
    std::vector<UiDrawItem> out;
    out.reserve(c.items.size());
    for (auto& i : c.items) out.push_back(i.draw);
    return out;
}

namespace {
// The draw list's topmost blocking widget under a point, found without making the list: a press
// walks the whole scene (every world object), and only the objects above a blocking
// widget need their frames placed.
struct HitSearch {
    const UiSystem& ui;
    Vec2 screen;
    Widget* best = nullptr;
    // Meaningless until best is set, which is why best is tested first; a canvas with a negative
    // order can then still be hit.
    int bestOrder = 0;

    // An object of the walk, its frame placed the first time a widget at or below it needs it.
    struct Node {
        // Points at the caller's Node on the stack, valid only while the recursion below it runs.
        const Node* parent;
        const GameObject& obj;
        mutable std::optional<ui_layout::Frame> frame;
        const ui_layout::Frame& placed() const {
            // Places any unplaced ancestors first and caches the result at each level, so siblings
            // reuse their parent's frame.
            if (!frame) frame = ui_layout::place(parent ? parent->placed() : ui_layout::referenceFrame(), obj);
            return *frame;
        }
    };

    // Keep the skips, the canvas rule and the visiting sequence the same as in Collect::visit, or
    // presses and pictures will disagree about what is on top.
    void visit(const GameObject& obj, const Node* parent, int order) {
        if (!obj.activeSelf()) return;
        const Node node{parent, obj, std::nullopt};
        if (auto* c = obj.getComponent<Canvas>(); c && c->enabled()) order = c->sortOrder;
        for (auto& comp : obj.components()) {
            auto* w = componentAs<Widget>(comp.get());
            if (!w || !w->enabled() || !w->blocksPointer()) continue;
            // Drawn in canvas order, then in the walk's order: a later one of the same order is on top.
            if (best && order < bestOrder) continue;
            const ui_layout::Frame& f = node.placed();
            const UiRect rect{ui.refToScreen(f.rect.min), f.rect.size * ui.scale()};
            if (rect.contains(screen)) {
                // An equal order replaces the earlier hit and a lower one does not: with widgets
                // under the point at orders 0, 5 and 0, the second stays best.
                best = w;
                bestOrder = order;
            }
        }
        for (auto& ch : obj.children()) visit(*ch, &node, order);
    }
};
}  // namespace

Widget* UiSystem::hitTest(Vec2 screen) const {
    HitSearch s{*this, screen};
    engine_.forEachRoot([&](GameObject& root) { s.visit(root, nullptr, 0); });
    return s.best;
}

namespace {
// A press on an icon or caption inside a button belongs to the button.
Button* buttonFor(Widget* hit) {
    for (GameObject* o = hit ? &hit->gameObject() : nullptr; o; o = o->parent()) {
        // The nearest enabled button decides. If it is not interactable the press is swallowed,
        // not handed to a button further up.
        if (auto* b = o->getComponent<Button>(); b && b->enabled()) return b->interactable ? b : nullptr;
        // Checked after the button, so a button on the canvas object itself still counts, but none
        // above it does.
        if (o->getComponent<Canvas>()) break;
    }
    return nullptr;
}
}  // namespace

Button* UiSystem::buttonAt(Vec2 screen) const { return buttonFor(hitTest(screen)); }

// Only the object that find() returns is considered; if it carries no widget the result is empty,
// with no search for another of that name.
std::optional<Vec2> UiSystem::widgetCenter(const std::string& objectName) const {
    GameObject* o = engine_.find(objectName);
    if (!o || !o->getComponent<Widget>()) return std::nullopt;
    return screenRectOf(*o).center();
}

// The steps run in order: new press, dropped press, held tracking, slider, release. A press and
// release sampled in the same frame therefore still clicks.
void UiSystem::beginFrame(float) {
    Input* in = engine_.module<Input>();
    if (!in) return;
    const PointerState& p = in->pointer();
    if (p.wentDown) {
        // A new press can arrive while an older one is still remembered, so the old button's
        // pressed look is cleared first.
        if (Button* old = pressedButton_.get()) old->pressed_ = false;
        pressedButton_.reset();
        draggedSlider_.reset();
        Widget* hit = hitTest(p.position);
        // A button on the hit widget or above it wins over a slider. A slider must itself be the
        // hit widget; its ancestors are not searched.
        if (Button* b = buttonFor(hit)) {
            pressedButton_.reset(b);
            b->pressed_ = true;
        } else if (auto* s = dynamic_cast<Slider*>(hit); s && s->interactable) {
            draggedSlider_.reset(s);
        }
    }
    Button* b = pressedButton_.get();
    if (b && !b->isActiveAndEnabled()) {
        // Hidden while held: the press is dropped, so showing it again does not click.
        b->pressed_ = false;
        pressedButton_.reset();
        b = nullptr;
    }
    // Sliding off the button releases its look and sliding back presses it again; the press itself
    // is kept until release.
    if (b && p.held) b->pressed_ = buttonAt(p.position) == b;
    // The release frame counts too, so the slider takes the pointer's final position.
    if (Slider* s = draggedSlider_.get(); s && s->isActiveAndEnabled() && (p.held || p.wentUp)) {
        UiRect r = screenRectOf(s->gameObject());
        // The pointer's share of the width, held to 0..1. With the rect from x = 100, 200 wide, a
        // pointer at 150 gives t = 0.25; over a range of 0 to 8 that passes 2 to setValue.
        float t = r.size.x > 0 ? clamp((p.position.x - r.min.x) / r.size.x, 0, 1) : 0;
        s->setValue(s->minValue + t * (s->maxValue - s->minValue));
    }
    if (p.wentUp) {
        // Both refs are cleared before click() runs, so its handler finds no press in progress; b
        // still holds the button for the check below.
        pressedButton_.reset();
        draggedSlider_.reset();
        if (b) {
            b->pressed_ = false;
            if (buttonAt(p.position) == b) b->click();
        }
    }
}

UiSystem& installUi(Engine& engine) {
    auto& r = registry();
    r.component<Canvas>("Canvas").field("sortOrder", &Canvas::sortOrder);
    {
        auto b = r.component<Image>("Image");
        widgetLayoutFields(b)
            .field("color", &Image::color)
            .field("cornerRadius", &Image::cornerRadius)
            .field("sprite", &Image::sprite)
            .field("catchesPointer", &Image::catchesPointer);
    }
    {
        auto b = r.component<Text>("Text");
        widgetLayoutFields(b)
            .field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("align", &Text::align)
            .field("color", &Text::color);
    }
    {
        auto b = r.component<Slider>("Slider");
        widgetLayoutFields(b)
            .field("min", &Slider::minValue)
            .field("max", &Slider::maxValue)
            .field("value", &Slider::value)
            .field("interactable", &Slider::interactable)
            .field("backColor", &Slider::backColor)
            .field("fillColor", &Slider::fillColor)
            .field("look", &Slider::look);
    }
    {
        auto b = r.component<Button>("Button");
        widgetLayoutFields(b)
            .field("target", &Button::target)
            .field("onClick", &Button::onClick)
            .field("interactable", &Button::interactable)
            .field("pressedTint", &Button::pressedTint)
            .op("Click", [](Button& btn) { btn.click(); });
    }
    // An existing UI module is reused, so a second call does not add another.
    UiSystem* ui = engine.module<UiSystem>();
    if (!ui) ui = static_cast<UiSystem*>(engine.addModule(std::make_unique<UiSystem>(engine)));
    // Input must already be a module here, or no locator is set. The lambda keeps a plain pointer
    // to the UI module.
    if (Input* in = engine.module<Input>()) {
        in->setWidgetLocator([ui](const std::string& name) { return ui->widgetCenter(name); });
    }
    return *ui;
}

}  // namespace eng
