#pragma once
#include <coroutine>
#include <exception>
#include <utility>

namespace eng {

// A timed routine: a coroutine that suspends with `co_await waitSeconds(s)` or
// `co_await nextFrame()`. Start it with Component::startRoutine; it belongs to that
// component and ends when the component's object is deactivated or destroyed.
class Routine {
public:
    struct promise_type {
        float waitSeconds = 0;  ///< set by the awaiter; read by the scheduler after each resume
        bool waitingFrame = false;
        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle release() { return std::exchange(h_, {}); }

private:
    Handle h_{};
};

struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = seconds;
        h.promise().waitingFrame = false;
    }
    void await_resume() const noexcept {}
};
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        h.promise().waitSeconds = 0;
        h.promise().waitingFrame = true;
    }
    void await_resume() const noexcept {}
};

// Game time, so a paused or clamped frame stretches the wait as the game sees it.
inline WaitSeconds waitSeconds(float s) { return WaitSeconds{s}; }
inline NextFrame nextFrame() { return NextFrame{}; }

}  // namespace eng
