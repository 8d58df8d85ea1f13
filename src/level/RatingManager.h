#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/object.h"

// The star-rating prompt, on the prompt's own object. Five stars open the game's store page;
// any other rating only closes the prompt.
class RatingManager : public eng::Component {
public:
    std::vector<eng::GameObject*> lstStar;  // the five lit-star images, first star first

    // Lights the stars up to and including `type` (0..4) and takes it as the rating.
    void BtnSlectStar(int type);
    void BtnConfirmRate();
    // Closes the prompt without a rating.
    void BtnNotNow();

    // The chosen rating as a star index, 0 (one star) to 4 (five stars).
    std::int32_t selectedStar() const { return starSlect; }

    void onStart() override;

private:
    std::int32_t starSlect = 0;
};
