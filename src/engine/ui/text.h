#pragma once
#include <string>

#include "engine/ui/widget.h"

namespace eng {

enum class TextAlign { Left, Center, Right };

// A line (or lines, split at '\n') of text in the widget's rect, vertically centred.
class Text : public Widget {
public:
    void record(UiRecorder& r, const UiDrawItem& item) override { r.text(*this, item); }
    std::string text;
    float fontSize = 32;           ///< line height in reference pixels
    std::string align = "center";  ///< "left", "center" or "right"
    Color color{1, 1, 1, 1};

    void setText(const std::string& t) { text = t; }
    /// `align` as an enum; an unknown word reads as Center.
    TextAlign alignment() const;
};

}  // namespace eng
