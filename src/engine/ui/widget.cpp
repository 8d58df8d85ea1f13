/*
 * Computes where an object sits: each frame is derived from its parent's, starting from the
 * reference area at a root or a Canvas. place() does one step from a known parent frame, which
 * suits a walk down the scene, while frameOf() climbs the ancestors afresh on each call. An
 * optional pose source, shared by the whole process, shifts, scales and tints objects on the way.
 */
#include "engine/ui/widget.h"

#include "engine/core/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_layout.h"
#include "engine/ui/ui_system.h"

namespace eng {

UiRect Widget::rect() const { return ui_layout::frameOf(gameObject()).rect; }

UiRect Widget::screenRect() const {
    if (UiSystem* ui = engine().module<UiSystem>()) return ui->screenRectOf(gameObject());
    // With no UI module there is no fit to apply, and reference pixels are returned.
    return rect();
}

namespace ui_layout {

const Widget* layoutOf(const GameObject& obj) { return obj.getComponent<Widget>(); }

namespace {
// A function-local static is built on first use, so a source can be set whatever the order of
// static initialization.
PoseSource& poseSource() {
    static PoseSource source;
    return source;
}
}  // namespace

void setPoseSource(PoseSource source) { poseSource() = std::move(source); }

Frame referenceFrame() { return {{{0, 0}, {UiSystem::kRefWidth, UiSystem::kRefHeight}}, {1, 1}, {1, 1, 1, 1}}; }

Frame place(const Frame& parent, const GameObject& obj) {
    // A canvas restarts the layout: its own transform and pose, and everything inherited, are
    // ignored.
    if (obj.getComponent<Canvas>()) return referenceFrame();
    const Transform& t = obj.transform();
    Vec3 lp = t.localPosition();
    Vec3 ls = t.localScale();
    Color tint = parent.tint;
    // A panel or bar moved by its animation state: its hit area moves with its picture.
    if (const PoseSource& source = poseSource()) {
        if (std::optional<Pose> pose = source(obj)) {
            lp = {lp.x + pose->offset.x, lp.y + pose->offset.y, lp.z};
            ls = {ls.x * pose->scale.x, ls.y * pose->scale.y, ls.z};
            const Color& k = pose->tint;
            tint = {tint.r * k.r, tint.g * k.g, tint.b * k.b, tint.a * k.a};
        }
    }
    const Vec2 scale{parent.scale.x * ls.x, parent.scale.y * ls.y};
    const Widget* w = layoutOf(obj);
    // Objects without a widget fill their parent, so grouping objects change nothing.
    const bool stretch = !w || w->stretch;
    const Vec2 anchor = w ? w->anchor : Vec2{0.5f, 0.5f};
    const Vec2 pivot = w ? w->pivot : Vec2{0.5f, 0.5f};
    const Vec2 pos = w ? w->pos : Vec2{};
    const Vec2 size = w ? w->size : Vec2{};
    const UiRect& pr = parent.rect;
    Vec2 at, sz;
    if (stretch) {
        at = {pr.min.x + pivot.x * pr.size.x, pr.min.y + pivot.y * pr.size.y};
        // The parent's size already includes the parent's scale, so it takes only the local one,
        // while `size` needs both. A 720 wide parent at scale 1, with local scale 0.5 and size.x
        // -40, gives 360 - 20 = 340.
        sz = {pr.size.x * ls.x + size.x * scale.x, pr.size.y * ls.y + size.y * scale.y};
    } else {
        at = {pr.min.x + anchor.x * pr.size.x, pr.min.y + anchor.y * pr.size.y};
        sz = {size.x * scale.x, size.y * scale.y};
    }
    // Offsets use the parent's scale, not the object's own, so scaling an object does not move its
    // pivot.
    at += Vec2{(pos.x + lp.x) * parent.scale.x, (pos.y + lp.y) * parent.scale.y};
    // A negative scale mirrors the rect; keep min at the lower-left corner for hit tests.
    const UiRect r = UiRect{{at.x - pivot.x * sz.x, at.y - pivot.y * sz.y}, sz}.normalized();
    return {r, scale, tint};
}

Frame frameOf(const GameObject& obj) {
    if (obj.getComponent<Canvas>()) return referenceFrame();
    Frame parent = obj.parent() ? frameOf(*obj.parent()) : referenceFrame();
    return place(parent, obj);
}

}  // namespace ui_layout
}  // namespace eng
