#pragma once
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace eng {

// What a store held when it was asked to save.
struct PrefSnapshot {
    std::map<std::string, std::int32_t> ints;
    std::map<std::string, std::string> strings;
    bool oldFileDamaged = false;  ///< the file on disk must be kept aside, not made the backup
    int number = 0;               ///< which save of its store this is (1, 2, ...)
};

// Writes a store's snapshots to its file, each with the crash-safe sequence: the new content
// to "<file>.tmp", flushed to disk, the old file kept (as "<file>.bak", or "<file>.damaged"
// when it was damaged), the new one renamed over it, the folder flushed.
//
// write() does that on the caller's thread. post() hands the snapshot to a thread of the
// writer's own and returns at once: snapshots that come faster than the disk takes them are
// coalesced, the newest replacing the one still waiting, so nothing older is ever written
// after something newer. flush() waits for what was handed over; the destructor does too, so
// a clean exit loses nothing. Where threads are not available post() writes at once.
class PrefWriter {
public:
    explicit PrefWriter(std::filesystem::path file);
    ~PrefWriter();
    PrefWriter(const PrefWriter&) = delete;
    PrefWriter& operator=(const PrefWriter&) = delete;

    /// Writes now (after anything handed over before). False when it failed; the file on disk
    /// is then as it was. The first failure of a run of failures is logged, the rest are not.
    bool write(PrefSnapshot s);
    /// Hands the snapshot to the writer thread.
    void post(PrefSnapshot s);
    /// Starts the writer thread ahead of the first post(), so that the frame of the first save
    /// does not pay for making a thread. Does nothing where threads are not available.
    void start();
    /// Waits until every snapshot handed over is written or has failed. False when the last
    /// write failed.
    bool flush();
    /// The number of the newest snapshot on disk, 0 before the first.
    int written() const;
    /// Called after each snapshot reached the disk, with its number, on the thread that wrote
    /// it (it must not flush).
    void onWritten(std::function<void(int)> f);

    /// Waits for every writer of this process that is writing `file` (a load must see what
    /// was saved before it).
    static void waitForWrites(const std::filesystem::path& file);

private:
    bool writeNow(const PrefSnapshot& s);  // holds diskMutex_
    void run();
    // Writes `s` with `lock` (on mutex_) let go meanwhile and busy_ set, then records the outcome
    // and tells onWritten; the lock is held on entry and exit.
    bool writeUnlocked(std::unique_lock<std::mutex>& lock, const PrefSnapshot& s);

    const std::filesystem::path file_;
    const std::filesystem::path key_;  // file_ made absolute, for waitForWrites

    std::mutex diskMutex_;       // one write sequence at a time; guards the two below
    bool failing_ = false;       // the last write failed (and said so)
    bool keepOldAside_ = false;  // a damaged file is still on disk, waiting to be kept aside

    mutable std::mutex mutex_;  // guards everything below
    std::condition_variable wake_, idle_;
    std::optional<PrefSnapshot> pending_;
    bool busy_ = false;     // a snapshot is being written
    bool counted_ = false;  // handed-over work is counted in backgroundWork()
    bool woken_ = false;    // the thread was told of the pending snapshot (see WorkerWakes)
    bool stop_ = false;
    bool lastOk_ = true;
    int written_ = 0;
    std::function<void(int)> onWritten_;
    std::thread thread_;
};

}  // namespace eng
