/*
 * Matches the align word exactly, so `LEFT` falls through to Center.
 */
#include "engine/ui/text.h"

namespace eng {

TextAlign Text::alignment() const {
    if (align == "left" || align == "Left") return TextAlign::Left;
    if (align == "right" || align == "Right") return TextAlign::Right;
    return TextAlign::Center;
}

}  // namespace eng
