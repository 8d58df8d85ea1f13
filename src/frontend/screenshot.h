#pragma once
#include <string>

#include "engine/core/object.h"

// Debug captures: Space saves the screen at twice its resolution into the data directory as
// "shot_<seconds since start>.png".
class screenshot : public eng::Component {
public:
    bool TakeAShot = false;

    // The file name of a capture taken at that many seconds since start.
    static std::string fileName(double secondsSinceStart);
    // Saves one capture now; true when the file was written.
    bool capture();

    void onUpdate() override;
};
