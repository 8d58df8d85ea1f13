#include "engine/core/worker.h"

#include <memory>

#include "engine/core/threads.h"
#include "engine/core/worker_wakes.h"

namespace eng {

Worker::Worker() {
    if (kThreadsAvailable) thread_ = std::thread([this] { run(); });
}

Worker::~Worker() {
    WorkerWakes::release(this);
    if (!thread_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        stop_ = true;  // what was handed over is done first
    }
    wake_.notify_all();
    thread_.join();
}

void Worker::post(std::function<void()> job) {
    if (!thread_.joinable()) {
        job();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        if (jobs_.empty() && !busy_) ++backgroundWork();
        jobs_.push_back(std::move(job));
    }
    WorkerWakes::wake(this, [this] {
        {
            std::lock_guard lock(mutex_);
            woken_ = true;
        }
        wake_.notify_one();
    });
}

void Worker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return (!jobs_.empty() && woken_) || stop_; });
        if (jobs_.empty()) return;  // stopped with nothing left
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();
        job();
        job = nullptr;  // what it holds goes here, not under the lock
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) {
            // One wake tells of every job waiting: the thread sleeps again once they are done.
            woken_ = false;
            --backgroundWork();
            idle_.notify_all();
        }
    }
}

void Worker::flush() {
    if (!thread_.joinable()) return;
    WorkerWakes::release(this);
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return jobs_.empty() && !busy_; });
}

BackgroundJobs& installBackgroundJobs(Engine& engine) {
    if (auto* jobs = engine.module<BackgroundJobs>()) return *jobs;
    return *static_cast<BackgroundJobs*>(engine.addModule(std::make_unique<BackgroundJobs>()));
}

}  // namespace eng
