/*
 * Keeps clips in a table by file key and a queue of jobs that one worker thread, or the frame loop
 * through makeFor(), turns into samples a piece at a time. make() enters its clip in the table at
 * once and queues the maker near the front; preload() queues a job without a maker at the back,
 * whose clip enters the table once the file has been read and checked. mutex_ guards the table,
 * the queue and the flags, and is let go while a file is read or a piece is made; busy_ marks that
 * time.
 */
#include "engine/audio/clip_library.h"

#include <algorithm>

#ifdef __linux__
#include <pthread.h>
#endif
#include <nlohmann/json.hpp>

#include "engine/content/resources.h"
#include "engine/core/threads.h"

namespace eng {

namespace {
// About 90 ms of sound: small enough that an urgent clip soon gets its turn.
constexpr int kPiece = 4096;
}  // namespace

ClipLibrary& ClipLibrary::shared() {
    static ClipLibrary library;
    return library;
}

ClipLibrary::~ClipLibrary() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep. The lock is released before the join because the worker needs it to leave
        // run().
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// A changed size or write time gives a new key, so an edited file gets a new clip while the old
// one stays under the old key. A value that cannot be read counts as 0.
std::string ClipLibrary::keyOf(const std::filesystem::path& file) {
    std::error_code ec1, ec2;
    const auto size = std::filesystem::file_size(file, ec1);
    const auto when = std::filesystem::last_write_time(file, ec2);
    return file.string() + '|' + std::to_string(ec1 ? 0 : size) + '|' +
           std::to_string(ec2 ? 0 : static_cast<long long>(when.time_since_epoch().count()));
}

std::shared_ptr<const AudioClip> ClipLibrary::find(const std::filesystem::path& file) { return findKey(keyOf(file)); }

std::shared_ptr<const AudioClip> ClipLibrary::findKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    auto it = clips_.find(key);
    return it == clips_.end() ? nullptr : it->second;
}

std::shared_ptr<const AudioClip> ClipLibrary::make(const std::filesystem::path& file,
                                                   std::unique_ptr<ClipMaker> maker) {
    const std::string key = keyOf(file);
    std::lock_guard lock(mutex_);
    // The clip already known wins, even half made, and the maker passed in is dropped.
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    auto clip = maker->clip();
    clips_[key] = clip;
    // After the clip the worker is making (its piece is under way), before everything else.
    auto at = jobs_.begin();
    // With A under way and B waiting, a new C makes the queue A, C, B; between pieces it would be
    // C, A, B.
    if (busy_ && at != jobs_.end()) ++at;
    jobs_.insert(at, Job{key, file, clip->name(), std::move(maker)});
    startLocked();
    wake_.notify_all();
    return clip;
}

std::string ClipLibrary::preload(const std::filesystem::path& file, const std::string& name) {
    std::string key = keyOf(file);
    std::lock_guard lock(mutex_);
    if (clips_.count(key)) return key;
    // A preload being read right now is in neither the table nor the queue, so it can be queued
    // twice; the check after the second reading drops the repeat.
    for (const Job& j : jobs_)
        if (j.key == key) return key;
    jobs_.push_back(Job{key, file, name, nullptr});
    startLocked();
    wake_.notify_all();
    return key;
}

void ClipLibrary::hold(bool held) {
    {
        std::lock_guard lock(mutex_);
        held_ = held;
    }
    wake_.notify_all();
}

bool ClipLibrary::idle() {
    std::lock_guard lock(mutex_);
    // An empty queue is not enough: a preload leaves the queue while its file is read, and may
    // come back with a maker.
    return jobs_.empty() && !busy_;
}

size_t ClipLibrary::clipCount() {
    std::lock_guard lock(mutex_);
    return clips_.size();
}

bool ClipLibrary::waitIdle(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [&] { return jobs_.empty() && !busy_; });
}

// The caller holds mutex_, so a new worker waits in run() until the caller lets it go.
void ClipLibrary::startLocked() {
    // Without threads the frame loop makes the clips (makeFor).
    if (kThreadsAvailable && !worker_.joinable())
        worker_ = std::thread([this] {
#ifdef __linux__
            // Named, so that profiles of the game's own thread can leave it out.
            pthread_setname_np(pthread_self(), "pinfold-sound");
#endif
            run();
        });
}

void ClipLibrary::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // stop_ comes before held_, so a held worker can still be joined; jobs left in the queue
        // are abandoned.
        wake_.wait(lock, [&] { return stop_ || (!held_ && !jobs_.empty()); });
        if (stop_) return;
        makePieceLocked(lock);
    }
}

void ClipLibrary::makeFor(std::chrono::microseconds budget) {
    const auto end = std::chrono::steady_clock::now() + budget;
    std::unique_lock lock(mutex_);
    while (!stop_ && !jobs_.empty()) {
        makePieceLocked(lock);
        // Tested after the piece, so a budget of 0 still makes one. Reading a preload's file
        // counts as a piece.
        if (std::chrono::steady_clock::now() >= end) break;
    }
}

void ClipLibrary::makePieceLocked(std::unique_lock<std::mutex>& lock) {
    Job& job = jobs_.front();
    busy_ = true;
    if (!job.maker) {
        // A preload: read and check the file without the lock.
        Job j = std::move(job);
        jobs_.pop_front();
        lock.unlock();
        std::string err;
        std::unique_ptr<ClipMaker> maker;
        if (auto json = Resources::readJsonFile(j.file, err)) maker = clipMaker(*json, j.name, j.file.string(), err);
        lock.lock();
        busy_ = false;
        // make() may have added this key while the lock was open; its clip then stands. A null
        // maker leaves no entry and err goes unlogged here.
        if (maker && !clips_.count(j.key)) {
            clips_[j.key] = maker->clip();
            j.maker = std::move(maker);
            // Behind the clips asked for meanwhile, ahead of the other preloads.
            auto at = std::find_if(jobs_.begin(), jobs_.end(), [](const Job& x) { return !x.maker; });
            jobs_.insert(at, std::move(j));
        }
        if (jobs_.empty()) idle_.notify_all();
        return;
    }
    // Stays valid without the lock: inserting into a std::list moves no other job, and jobs are
    // removed only in this function.
    ClipMaker* maker = job.maker.get();
    lock.unlock();
    const bool more = maker->makeSome(kPiece);
    lock.lock();
    busy_ = false;
    if (!more) jobs_.remove_if([&](const Job& x) { return x.maker.get() == maker; });
    if (jobs_.empty()) idle_.notify_all();
}

}  // namespace eng
