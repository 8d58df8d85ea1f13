#pragma once
#include "engine/core/object.h"
#include "engine/core/reflect_fwd.h"

namespace eng {

// An axis-aligned rectangle: min corner (bottom-left, y up) and size.
struct UiRect {
    Vec2 min;
    Vec2 size;
    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    /// The same rect with a non-negative size (a mirrored layout gives a negative one).
    UiRect normalized() const {
        UiRect r = *this;
        if (r.size.x < 0) {
            r.min.x += r.size.x;
            r.size.x = -r.size.x;
        }
        if (r.size.y < 0) {
            r.min.y += r.size.y;
            r.size.y = -r.size.y;
        }
        return r;
    }
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
    }
};

class Image;
class Slider;
class Text;
struct UiDrawItem;

// What widgets record their drawing into (the drawing module); each widget kind calls the entry
// of its kind.
class UiRecorder {
public:
    virtual ~UiRecorder() = default;
    virtual void image(Image& w, const UiDrawItem& item) = 0;
    virtual void slider(Slider& w, const UiDrawItem& item) = 0;
    virtual void text(Text& w, const UiDrawItem& item) = 0;
};

// Base of the UI widgets. Widgets are components on scene objects, laid out in reference
// pixels (720 x 1280, y up) inside the rect of the nearest ancestor that carries a widget or a
// Canvas (objects without either pass their parent's rect on).
//
// One object has one rect: that of its first widget. Further widgets on the object (an Image
// and a Button, say) share it and their own layout fields are not used.
//
// The object's transform adds to the layout: its local position (x, y) is an extra offset in
// reference pixels and its local scale scales the rect about the pivot, and the rects of the
// children with it.
class Widget : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};  ///< point of the parent rect the widget hangs from, 0..1 each way
    Vec2 pos;                 ///< offset of the pivot from the anchor point, reference pixels
    Vec2 size{100, 100};      ///< reference pixels; with stretch, added to the parent's size
    Vec2 pivot{0.5f, 0.5f};   ///< point of the widget's own rect placed at anchor + pos, 0..1
    bool stretch = false;     ///< fill the parent rect (anchor unused; pivot still places it)

    /// Whether a pointer press on this widget stops at it (and goes to the Button on it or on
    /// its nearest ancestor) instead of reaching widgets drawn below.
    virtual bool blocksPointer() const { return false; }
    /// Records the widget's drawing at its place in the draw list; a widget that draws nothing
    /// (a button, whose face is an image) keeps this.
    virtual void record(UiRecorder&, const UiDrawItem&) {}

    /// The object's rect in reference pixels / in screen pixels (after the fit to the screen).
    UiRect rect() const;
    UiRect screenRect() const;
};

// Registers Widget's layout fields ("anchor", "pos", "size", "pivot", "stretch") on a widget type.
template <class T>
TypeBuilder<T>& widgetLayoutFields(TypeBuilder<T>& b) {
    static_assert(std::is_base_of_v<Widget, T>);
    b.field("anchor", static_cast<Vec2 T::*>(&Widget::anchor));
    b.field("pos", static_cast<Vec2 T::*>(&Widget::pos));
    b.field("size", static_cast<Vec2 T::*>(&Widget::size));
    b.field("pivot", static_cast<Vec2 T::*>(&Widget::pivot));
    b.field("stretch", static_cast<bool T::*>(&Widget::stretch));
    return b;
}

}  // namespace eng
