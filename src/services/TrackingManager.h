#pragma once
#include <string>

#include "engine/core/object.h"

// The analytics events the game's flows send. One instance survives scene changes.
class TrackingManager : public eng::Component {
public:
    static TrackingManager* instance;

    // "PlayGame" or "ClickSetting".
    void MainMenu(const std::string& paramName);
    void PlayLevel(int level);               // "play_level_<level>"
    void Win_Level(int level);               // "win_level_<level>"
    void Lose_Level(int level);              // "lose_level_<level>"
    void WatchAds(const std::string& name);  // "Watch_ads_<name>"

    void onCreate() override;
    void onStart() override;
    void onDestroy() override;

private:
    bool duplicate_ = false;
};
