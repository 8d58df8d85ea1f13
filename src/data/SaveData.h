#pragma once
#include "engine/core/object.h"

// Keeps the player record safe: runs the full save when the app quits, is paused or loses
// focus. One instance lives for the whole run; later copies destroy themselves.
class SaveData : public eng::Component {
public:
    // The live instance.
    static SaveData* sa;

    static constexpr int kTargetFrameRate = 300;

    void onCreate() override;
    void onDestroy() override;
    void onAppQuit() override;
    void onAppPause(bool paused) override;
    void onAppFocus(bool focused) override;
};
