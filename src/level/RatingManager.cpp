/*
 * Keeps the lit stars and the stored rating in step, and opens the store page on confirm only for
 * index 4; since onStart stores 0, confirming without a choice just closes the prompt.
 */
#include "level/RatingManager.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/url.h"
#include "services/GameSettings.h"

namespace {
constexpr int kStars = 5;
}

void RatingManager::onStart() { starSlect = 0; }

void RatingManager::BtnSlectStar(int type) {
    // With type 2, images 0 to 2 light and 3 and 4 go dark.
    for (int i = 0; i < kStars && i < static_cast<int>(lstStar.size()); ++i)
        if (lstStar[static_cast<size_t>(i)]) lstStar[static_cast<size_t>(i)]->setActive(i <= type);
    // A star button outside 0..4 would make confirm misread the rating; keep it in range.
    starSlect = type < 0 ? 0 : (type >= kStars ? kStars - 1 : type);
}

void RatingManager::BtnNotNow() { gameObject().setActive(false); }

void RatingManager::BtnConfirmRate() {
    if (starSlect == kStars - 1) {
        const std::string page = GameSettings::read().storePageUrl;
        if (!eng::url::open(page)) eng::log::warn("store page not opened");
    }
    gameObject().setActive(false);
}
