/*
 * Clamps a slider's value and maps it to a fraction, even when minValue exceeds maxValue.
 */
#include "engine/ui/slider.h"

#include <algorithm>

namespace eng {

void Slider::setValue(float v) {
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    value = clamp(v, lo, hi);
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0;
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    // Reversed range: min 10, max 0, value 7.5 gives -2.5 / -10 = 0.25.
    return (clamp(value, lo, hi) - minValue) / (maxValue - minValue);
}

}  // namespace eng
