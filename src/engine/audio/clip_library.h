#pragma once
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "engine/audio/audio_clip.h"

namespace eng {

// Clips made from recipe files on one background thread, shared by every engine of the process:
// a made clip never changes, and a file's clip is the same whichever engine asks. A clip asked
// for is handed out at once, while it is still being made (see AudioClip::ready()), so no frame
// ever waits for synthesis. Files are told apart by path, size and time of writing.
class ClipLibrary {
public:
    static ClipLibrary& shared();
    ClipLibrary() = default;
    ~ClipLibrary();
    ClipLibrary(const ClipLibrary&) = delete;
    ClipLibrary& operator=(const ClipLibrary&) = delete;

    /// The clip of a file, made or being made; nullptr when nobody has asked for it yet.
    std::shared_ptr<const AudioClip> find(const std::filesystem::path& file);
    /// The same by the key preload() gave for the file, without looking at the file.
    std::shared_ptr<const AudioClip> findKey(const std::string& key);
    /// Makes a checked recipe's clip, before anything preloaded; the clip already known for the
    /// file when there is one.
    std::shared_ptr<const AudioClip> make(const std::filesystem::path& file, std::unique_ptr<ClipMaker> maker);
    /// Reads, checks and makes a recipe file in the background, after every clip asked for. A bad
    /// recipe is left for whoever asks for it to report. Returns the file's key for findKey().
    std::string preload(const std::filesystem::path& file, const std::string& name);

    /// Makes queued pieces on the calling thread for about that long, and at least one; how a
    /// build without threads makes its clips, a little every frame.
    void makeFor(std::chrono::microseconds budget);

    /// Tests: holds the background thread between pieces (true) or lets it go on.
    void hold(bool held);
    /// Whether every queued clip is made.
    bool idle();
    /// How many files' clips are known, made or being made.
    size_t clipCount();
    /// Waits until every queued clip is made (tests and benchmarks that need them made first);
    /// false when that takes longer than `limit`.
    bool waitIdle(std::chrono::milliseconds limit);

private:
    struct Job {
        std::string key;
        std::filesystem::path file;  ///< preloads: read on the background thread
        std::string name;
        std::unique_ptr<ClipMaker> maker;  ///< null until the file is read
    };
    static std::string keyOf(const std::filesystem::path& file);
    void startLocked();
    void run();
    /// Makes the first job's next piece; the lock is let go while it is made.
    void makePieceLocked(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
    std::list<Job> jobs_;  ///< asked-for clips first, preloads after
    std::thread worker_;
    bool stop_ = false;
    bool held_ = false;
    bool busy_ = false;  ///< the worker is making a piece outside the lock
};

}  // namespace eng
