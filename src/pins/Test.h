#pragma once
#include "engine/core/object.h"

// Marks its object as a pin pulled to the right when it starts.
class Test : public eng::Component {
public:
    void onStart() override;
};
