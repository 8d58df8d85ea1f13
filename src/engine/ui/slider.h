#pragma once
#include <string>

#include "engine/ui/widget.h"

namespace eng {

// A horizontal bar filled from the left in proportion to value. The game shows counts with it
// (hearts, progress), so by default it does not react to the pointer; an interactable slider
// follows the pointer while pressed.
class Slider : public Widget {
public:
    void record(UiRecorder& r, const UiDrawItem& item) override { r.slider(*this, item); }
    float minValue = 0;  ///< "min"
    float maxValue = 1;  ///< "max"
    float value = 0;
    bool interactable = false;
    Color backColor{0.2f, 0.2f, 0.2f, 1};
    Color fillColor{1, 1, 1, 1};
    std::string look;  ///< a named slider look of the drawing module; "" is the plain bar

    /// Clamps into [min, max].
    void setValue(float v);
    /// value clamped and mapped to 0..1 (0 when min == max).
    float normalizedValue() const;

    bool blocksPointer() const override { return true; }
};

}  // namespace eng
