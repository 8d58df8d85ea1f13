#pragma once
#include <cstdint>
#include <optional>

namespace eng {
class PrefStore;
}

// Moves the player record (DataParam) between memory and the preference store: the first-run
// values, the load with its repairs and the hearts earned while the game was closed, and the
// full save. Works without any scene, so every scene and the quit path share it.
class PlayerRecord {
public:
    PlayerRecord() = delete;

    // The first-run values, written only when the store has no "username" entry (no save).
    static void writeFirstRunDefaults(eng::PrefStore& prefs);

    // Store to record. A damaged entry (dropped by the store) gets its first-run value, a value
    // out of its range is brought into it; both are written back so store and record agree.
    // Then the hearts earned while the game was closed are granted.
    static void load(eng::PrefStore& prefs);

    // What the program does at start, whatever its first scene: first-run values, then load.
    static void boot(eng::PrefStore& prefs);

    // Record to store and an explicit save. A banked win is stored as taken. False when the
    // store could not be written (it logs why).
    static bool save(eng::PrefStore& prefs);
    // The same on the running engine's store; false when there is none.
    static bool save();

    // Sets the seconds left on the heart countdown as they stand at `moment` (clock seconds) and
    // writes both, so that the time away is later counted from that moment and never twice.
    // A countdown of 0 leaves the stored moment alone.
    static void writeCountdown(eng::PrefStore& prefs, std::int32_t secondsLeft, double moment);

    // A won level: until its advance is taken, saves store the record as after it, with
    // `gold` paid. Saves at once: the store's writer has it on disk within one write's time
    // (a few milliseconds; more when the disk is busy), without holding up the frame.
    static void bankWin(std::int32_t gold);
    // The banked win's gold reached the record (the victory panel paid it).
    static void winGoldPaid();

private:
    static void offlineRefill(eng::PrefStore& prefs);
    // When DataParam::timeheart was true, if known.
    static inline std::optional<double> countdownMoment_;
};
