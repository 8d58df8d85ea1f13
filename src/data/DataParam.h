#pragma once
#include <array>
#include <cstdint>
#include <limits>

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
    static constexpr const char* REDUCEMOTION = "reducemotion";

    // The value of "username" written on the first run; it only marks a store as set up.
    static constexpr const char* kFirstRunUserName = "Quenwyl";

    static constexpr std::int32_t kLevelCount = 125;
    static constexpr std::int32_t kLastLevelIndex = kLevelCount - 1;  // currentlevel of level 125
    static constexpr std::int32_t kProcessSteps = 5;                  // progress strip positions
    static constexpr std::int32_t kMaxHearts = 3;
    static constexpr std::int32_t kCountdownSeconds = 1200;  // one heart's refill countdown
    static constexpr std::int32_t kTutorialFinished = 2;

    static inline std::int32_t currentlevel = 0;   // zero-based; level number is currentlevel + 1
    static inline std::int32_t music = 0;          // 1 = background music off
    static inline std::int32_t sound = 0;          // 1 = sound effects off
    static inline std::int32_t currenProcess = 0;  // progress strip position 0..4
    static inline std::int32_t healthcount = 0;    // hearts 0..3
    static inline std::int32_t timeheart = 0;      // seconds left on the heart countdown
    static inline std::int32_t totalGold = 0;
    static inline std::int32_t tutorial = 0;      // 0 not begun, 1 first step done, 2 finished
    static inline std::int32_t rate = 0;          // 1 once the rating prompt has been offered
    static inline std::int32_t reduceMotion = 0;  // 1 = no screen shake

    // A won level whose advance the player has not taken yet (its victory panel is up). Saves
    // store the record as it will be once taken, so a game killed on that panel keeps the win.
    static inline bool winBanked = false;
    static inline std::int32_t winGoldUnpaid = 0;  // the won level's gold, until the panel pays it

    // The level number shown to the player, 1..125.
    static std::int32_t levelNumber() { return currentlevel + 1; }

    // One stored integer of the record: its key, its field, its first-run value (also what a
    // damaged entry is replaced by) and the range a load brings it into.
    struct Entry {
        const char* key;
        std::int32_t* field;
        std::int32_t firstRun;
        std::int32_t min;
        std::int32_t max;
    };
    // Every stored integer, in load order.
    static const std::array<Entry, 10>& entries();

    // Brings every loaded value into its range (hearts 0..3, level 0..124, strip 0..4, gold
    // from 0, switches 0..1, ...), with one log line per value that had to change.
    // Returns true when anything had to change.
    static bool clampLoaded();

    // The tutorial stage worth keeping: a lesson left half done starts again from its first step.
    static constexpr std::int32_t keptTutorial(std::int32_t stage) { return stage < kTutorialFinished ? 0 : stage; }

    // The level advance: the next level unless this is the last; the progress strip moves
    // on and wraps from 4 to 0. Takes a banked win.
    static void advanceLevel();
    // What the advance makes of a level and strip position.
    static void advanced(std::int32_t& level, std::int32_t& process);
};
