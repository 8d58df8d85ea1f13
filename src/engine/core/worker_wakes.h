#pragma once
#include <algorithm>
#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace eng {

// How many of the game's background workers (the save writer, the analytics writer) have work
// handed to them that is not done yet. The game sleeps between frames and that work runs then;
// a benchmark that plays frames back to back on one core waits while this is above zero, so
// that it times the frames as the game gets them, not the workers' share of the core.
inline std::atomic<int>& backgroundWork() {
    static std::atomic<int> pending{0};
    return pending;
}

// Wakes of background workers, held back while the game thread plays a frame: on one core a
// worker woken in the middle of a frame takes the core from it there and then. The frame loop
// holds them for the frame (a Hold around it) and they go out when the frame is over.
class WorkerWakes {
public:
    // On the game thread, around one frame; the held wakes go out when the last Hold ends.
    class Hold {
    public:
        Hold() { ++depth(); }
        ~Hold() {
            if (--depth() == 0) releaseAll();
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
    };

    // Calls `wake` now, or, inside a Hold on this thread, when it ends. One wake is held per
    // owner: a second one for the same owner replaces nothing and is not held twice.
    static void wake(const void* owner, std::function<void()> wake) {
        if (depth() == 0) {
            wake();
            return;
        }
        std::lock_guard lock(state().mutex);
        auto& held = state().held;
        if (std::none_of(held.begin(), held.end(), [&](const auto& h) { return h.first == owner; }))
            held.emplace_back(owner, std::move(wake));
    }

    // Sends the owner's held wake now: before waiting for that worker, or when it goes away.
    static void release(const void* owner) {
        std::function<void()> wake;
        {
            std::lock_guard lock(state().mutex);
            auto& held = state().held;
            auto it = std::find_if(held.begin(), held.end(), [&](const auto& h) { return h.first == owner; });
            if (it == held.end()) return;
            wake = std::move(it->second);
            held.erase(it);
        }
        wake();
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<std::pair<const void*, std::function<void()>>> held;
    };
    static State& state() {
        static State s;
        return s;
    }
    static int& depth() {
        thread_local int d = 0;
        return d;
    }
    static void releaseAll() {
        std::vector<std::pair<const void*, std::function<void()>>> held;
        {
            std::lock_guard lock(state().mutex);
            held.swap(state().held);
        }
        for (auto& h : held) h.second();
    }
};

}  // namespace eng
