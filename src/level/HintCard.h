#pragma once
#include "engine/core/object.h"

namespace eng {
class Text;
}

// The one-line card a level may open with (its map's hint): shown once the map is in place,
// for a few seconds or until the level is decided. It never takes a press.
class HintCard : public eng::Component {
public:
    eng::GameObject* card = nullptr;
    eng::Text* text = nullptr;
    float showSeconds = 4.5f;

    void onStart() override;
    void onUpdate() override;

private:
    bool shown_ = false;
    float left_ = 0;
};
