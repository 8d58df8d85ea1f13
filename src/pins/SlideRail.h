#pragma once
#include "engine/core/object.h"

// Shows a sliding pin for what it is: at the start it lays a rail under the pin from one stop
// to the other, the stops marked at its ends, and puts a double-headed grip on the pin, so a
// player sees it slides both ways instead of coming out.
class SlideRail : public eng::Component {
public:
    void onStart() override;

private:
    bool built_ = false;
};
