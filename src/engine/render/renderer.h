#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect_fwd.h"
#include "engine/render/bounds.h"

namespace eng {

class CameraSystem;
class LiquidRenderer;
class Renderer;
class RigRenderer;
class ShapeRenderer;
class TrailRenderer;

// What renderers record their drawing into: the drawing module's world pass, one camera at a
// time. Each renderer kind calls the entry of its kind.
class WorldRecorder {
public:
    virtual ~WorldRecorder() = default;
    virtual void gatherLiquid(LiquidRenderer& r) = 0;
    virtual void liquid(LiquidRenderer& r) = 0;
    virtual void shape(ShapeRenderer& r) = 0;
    virtual void rig(RigRenderer& r) = 0;
    virtual void trail(TrailRenderer& r) = 0;
    virtual void plain(Renderer& r) = 0;
};

// Base of everything drawn in the world. By itself it draws a box of `size` in `color`;
// sprite, shape and liquid renderers derive from it and override localBounds when their
// shape is not that box.
//
// The view test uses worldBounds: an object whose renderers' bounds met some camera's view and
// then meet none is told so once (Component::onLeftView on each of its components). Only
// objects with a component that overrides onLeftView take part; so do no renderers that are
// hidden, disabled or on inactive objects: they start afresh (unseen) when they come back.
class Renderer : public Component {
public:
    Vec2 size{1, 1};       ///< local size of the drawn box, world units before the object's scale
    Vec2 offset;           ///< local centre of the box relative to the object
    bool visible = true;   ///< false hides it (no drawing, no view test)
    int sortingOrder = 0;  ///< higher draws on top; ties by depth (larger z farther back)
    Color color{1, 1, 1, 1};

    /// Local box of what is drawn, in the object's space.
    virtual Bounds localBounds() const;
    /// Called on every shown renderer before any records, for drawings that gather their parts
    /// first (a liquid's particles become one surface).
    virtual void gather(WorldRecorder&) {}
    /// Records this renderer's drawing, in draw order.
    virtual void record(WorldRecorder& r) { r.plain(*this); }
    /// Axis-aligned world box of localBounds through the object's position, rotation and scale.
    Bounds worldBounds() const;
    /// Drawn this frame: visible, enabled and active in the hierarchy.
    bool isShown() const { return visible && isActiveAndEnabled(); }
    float depth() const { return transform().position().z; }
    /// Met some camera's view at the last view test it took part in.
    bool seen() const { return seen_; }

    ~Renderer() override;
    /// Renderers tell the camera module when they come and go (subclasses call these first).
    void onEnable() override;
    void onDisable() override;

private:
    friend class CameraSystem;
    bool seen_ = false;
    long long lastTest_ = -1;  ///< view test count at which this renderer took part
    int listed_ = -1;          ///< index in the camera module's list, -1 when not in it
    CameraSystem* listedIn_ = nullptr;
    /// Whether the object hears leaving the view, learnt again when its component list changes.
    size_t componentsSeen_ = static_cast<size_t>(-1);
    bool hearsLeftView_ = false;
};

// Registers Renderer's fields ("size", "offset", "visible", "sortingOrder", "color") on a renderer type.
template <class T>
TypeBuilder<T>& rendererFields(TypeBuilder<T>& b) {
    static_assert(std::is_base_of_v<Renderer, T>);
    b.field("size", static_cast<Vec2 T::*>(&Renderer::size));
    b.field("offset", static_cast<Vec2 T::*>(&Renderer::offset));
    b.field("visible", static_cast<bool T::*>(&Renderer::visible));
    b.field("sortingOrder", static_cast<int T::*>(&Renderer::sortingOrder));
    b.field("color", static_cast<Color T::*>(&Renderer::color));
    return b;
}

}  // namespace eng
