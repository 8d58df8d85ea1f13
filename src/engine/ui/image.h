#pragma once
#include <string>

#include "engine/ui/widget.h"

namespace eng {

// A filled rectangle (a panel) or a picture: the renderer draws `sprite` when it names a
// sprite or shape it knows, else a plain rectangle in `color`.
class Image : public Widget {
public:
    void record(UiRecorder& r, const UiDrawItem& item) override { r.image(*this, item); }
    Color color{1, 1, 1, 1};
    float cornerRadius = 0;      ///< reference pixels; 0 = square corners
    std::string sprite;          ///< sprite or shape name; empty = plain fill
    bool catchesPointer = true;  ///< a press on it stops here (popups shield what lies below)

    bool blocksPointer() const override { return catchesPointer; }
};

}  // namespace eng
