#pragma once
// Routines: C++20 coroutines owned by a component and resumed once per frame by the engine.
//
//   engine::Routine Blink() {
//       while (true) { co_await engine::WaitSeconds{0.5f}; toggle(); }
//   }
//   startRoutine(Blink());
//
// The first step runs at once when started. Every wait lasts at least until the next frame's
// routine phase (after the components' updates). A routine ends when its owner is destroyed or
// its scene object is deactivated; its locals are then destroyed without resuming.

#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace engine {

/// Resume on the next frame.
struct NextFrame {};
/// Resume once this many seconds of game time have passed.
struct WaitSeconds {
    float seconds = 0;
};
/// Resume once this many seconds of real time have passed (unscaled: it runs on while
/// Time::timeScale is 0, as during a full-screen ad).
struct WaitSecondsRealtime {
    float seconds = 0;
};
/// Resume on the first frame on which the condition holds.
struct WaitUntil {
    std::function<bool()> condition;
};
/// Resume on the first frame on which the condition no longer holds.
struct WaitWhile {
    std::function<bool()> condition;
};

/// Anything with `bool isDone() const` (a web request, a load) can be awaited.
template <class T>
concept DoneWaitable = requires(const T& t) {
    { t.isDone() } -> std::convertible_to<bool>;
};
template <class T>
concept DonePointerWaitable = requires(const T& t) {
    { t->isDone() } -> std::convertible_to<bool>;
};

class RoutineScheduler;

/// Shared between a routine and those waiting for it.
struct RoutineState {
    bool done = false;
};

class Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    /// What a suspended routine waits for; the scheduler polls it once per frame.
    struct Wait {
        enum class Kind { Frame, Seconds, RealSeconds, Condition } kind = Kind::Frame;
        double until = 0;                 // game time for Seconds, real time for RealSeconds
        std::function<bool()> condition;  // for Condition
    };

    struct promise_type {
        Wait wait;
        long long suspendedAtFrame = 0;
        RoutineScheduler* scheduler = nullptr;
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct Suspend {
            bool ready = false;
            bool await_ready() const noexcept { return ready; }
            void await_suspend(Handle) const noexcept {}
            void await_resume() const noexcept {}
        };

        Suspend await_transform(NextFrame);
        Suspend await_transform(WaitSeconds w);
        Suspend await_transform(WaitSecondsRealtime w);
        Suspend await_transform(WaitUntil w);
        Suspend await_transform(WaitWhile w);
        /// Starts the nested routine (its first step runs now) and waits until it has finished.
        Suspend await_transform(Routine&& child);
        template <DoneWaitable T>
        Suspend await_transform(const T& t) {
            return waitFor([p = &t] { return p->isDone(); });
        }
        template <DonePointerWaitable T>
        Suspend await_transform(const T& t) {
            return waitFor([p = t] { return p->isDone(); });
        }

        Suspend waitFor(std::function<bool()> cond);
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    Handle handle() const { return h_; }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

  private:
    Handle h_;
};

}  // namespace engine
