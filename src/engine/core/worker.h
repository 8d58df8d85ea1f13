#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "engine/core/engine.h"

namespace eng {

// A thread for work that must not take a frame, running its jobs one at a time in the order they
// were handed over. It is made with its owner, before the game's first frame (making a thread
// in a frame costs the frame); a job handed over in a frame starts once the frame is over
// (WorkerWakes) and counts in backgroundWork() until it is done. flush() and the destructor wait
// for the jobs handed over. Where threads are not available a job runs at once on the caller's
// thread.
class Worker {
public:
    Worker();
    ~Worker();
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    void post(std::function<void()> job);
    /// Waits until every job handed over has run.
    void flush();

private:
    void run();

    std::mutex mutex_;  // guards the five below
    std::condition_variable wake_, idle_;
    std::deque<std::function<void()>> jobs_;
    bool busy_ = false;   // a job is running
    bool woken_ = false;  // the thread was told of the jobs waiting (see WorkerWakes)
    bool stop_ = false;
    std::thread thread_;
};

// The engine's worker for jobs of the game's own (an instance of a template built ahead of the
// frame that needs it), made when the module is installed.
class BackgroundJobs : public EngineModule {
public:
    Worker& worker() { return worker_; }

private:
    Worker worker_;
};

BackgroundJobs& installBackgroundJobs(Engine& engine);

}  // namespace eng
