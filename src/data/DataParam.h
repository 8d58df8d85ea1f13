#pragma once
#include <cstdint>

// The player record: progress and settings for the whole run, mirrored in the preference
// store under the key constants below. Only static fields; never instantiated.
class DataParam {
public:
    DataParam() = delete;

    // Store keys; every access to the store goes through these.
    static constexpr const char* USERNAME = "username";
    static constexpr const char* CURRENTLEVEL = "currentlevel";
    static constexpr const char* MUSICSETTING = "musicsetting";
    static constexpr const char* SOUNDSETTING = "soundsetting";
    static constexpr const char* PROCESSINGAME = "processingame";
    static constexpr const char* COUNTHEALTH = "counthealth";
    static constexpr const char* TIMEHEART = "timeheart";
    static constexpr const char* LASTTIMEHEART = "lasttimeheart";
    static constexpr const char* GOLD = "gold";
    static constexpr const char* TUTORIAL = "tutorial";
    static constexpr const char* RATE = "rate";

    // The value of "username" written on the first run; it only marks a store as set up.
    static constexpr const char* kFirstRunUserName = "Quenwyl";

    static constexpr std::int32_t kLevelCount = 125;
    static constexpr std::int32_t kLastLevelIndex = kLevelCount - 1;  // currentlevel of level 125
    static constexpr std::int32_t kProcessSteps = 5;                  // progress strip positions
    static constexpr std::int32_t kMaxHearts = 3;

    static inline std::int32_t currentlevel = 0;   // zero-based; level number is currentlevel + 1
    static inline std::int32_t music = 0;          // 1 = background music off
    static inline std::int32_t sound = 0;          // 1 = sound effects off
    static inline std::int32_t currenProcess = 0;  // progress strip position 0..4
    static inline std::int32_t healthcount = 0;    // hearts 0..3
    static inline std::int32_t timeheart = 0;      // seconds left on the heart countdown
    static inline std::int32_t totalGold = 0;
    static inline std::int32_t tutorial = 0;       // 0 not begun, 1 first step done, 2 finished
    static inline std::int32_t rate = 0;           // 1 once the rating prompt has been offered

    // The level number shown to the player, 1..125.
    static std::int32_t levelNumber() { return currentlevel + 1; }

    // Brings the values used as an index or a path (currentlevel 0..124, currenProcess 0..4)
    // into range after a load, with one log line when a store held something else.
    // Returns true when anything had to change.
    static bool clampLoaded();

    // The level advance: the next level unless this is the last; the progress strip moves
    // on and wraps from 4 to 0.
    static void advanceLevel();
};
