#pragma once
// Virtual time on which, once armed, the first sleep after `when` holds waits
// for the test's thread: a fault or a request from another thread then meets
// a running go at a known point, by hand-over rather than by the scheduler's
// timing. Threads of one test on virtual time hand over this way instead of
// spinning on state another thread keeps locked: a go on a clock that never
// blocks polls without pause and would win every race for that lock.
//
// Every wait here is bounded on real time, so that a test whose other thread
// never arrives fails instead of hanging.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/clock.hpp"

namespace tarvex::test {

// How long a test's thread waits for another before it gives up.
inline constexpr std::chrono::seconds HandOverBound{60};

// Waits until `done` holds, at most `bound`; whether it held.
inline bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound = HandOverBound) {
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= giveUp) return false;
        std::this_thread::yield();
    }
    return true;
}

class HandOverClock final : public platform::Clock {
public:
    explicit HandOverClock(platform::FakeClock& time) : time_(time) {}
    std::uint32_t tickMs() override { return time_.tickMs(); }
    std::uint64_t monotonicMs() override { return time_.monotonicMs(); }
    std::chrono::system_clock::time_point wallNow() override { return time_.wallNow(); }
    void sleepMs(std::uint32_t ms) override {
        time_.sleepMs(ms);
        if (!armed_ || !when_() || !armed_.exchange(false)) return;
        std::unique_lock<std::mutex> g(mutex_);
        sleeping_ = true;
        changed_.notify_all();
        changed_.wait_for(g, HandOverBound, [this] { return released_; });
    }
    void arm(std::function<bool()> when) {
        std::lock_guard<std::mutex> g(mutex_);
        when_ = std::move(when);
        sleeping_ = released_ = passed_ = false;
        armed_ = true;
    }
    // Waits until the armed sleep holds, or `pass` gave it up; whether it holds.
    bool awaitSleeper() {
        std::unique_lock<std::mutex> g(mutex_);
        changed_.wait_for(g, HandOverBound, [this] { return sleeping_ || passed_; });
        return sleeping_;
    }
    void release() {
        {
            std::lock_guard<std::mutex> g(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }
    // The thread that was to sleep ended without doing so (its go returned):
    // nothing holds any more.
    void pass() {
        armed_ = false;
        {
            std::lock_guard<std::mutex> g(mutex_);
            passed_ = true;
        }
        changed_.notify_all();
    }

private:
    platform::FakeClock& time_;
    std::function<bool()> when_;
    std::atomic<bool> armed_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    bool sleeping_ = false, released_ = false, passed_ = false;
};

// The IDE's go and its stop from another thread, met by hand-over: `go` runs
// on a thread of its own and is held at its first sleep once `running`
// holds; then `meanwhile` (a fault put in) runs on this thread, the stop is
// asked on a third thread, and the go goes on once `asked` says the stop
// waits for it. What became of both is in the outcome.
struct HeldGoOutcome {
    std::uint32_t stop = 99;
    // The go had returned before the stop was asked for.
    bool goEndedFirst = false;
};

inline HeldGoOutcome stopAHeldGo(HandOverClock& clock, const std::function<bool()>& running,
                                 const std::function<void()>& go, const std::function<void()>& meanwhile,
                                 const std::function<std::uint32_t()>& stop, const std::function<bool()>& asked) {
    HeldGoOutcome outcome;
    std::atomic<bool> returned{false};
    clock.arm(running);
    std::thread runner([&] {
        go();
        returned = true;
        clock.pass();
    });
    clock.awaitSleeper();
    meanwhile();
    outcome.goEndedFirst = returned;
    std::atomic<bool> answered{false};
    std::atomic<std::uint32_t> answer{99};
    std::thread asker([&] {
        answer = stop();
        answered = true;
    });
    eventually([&] { return answered || asked(); });
    clock.release();
    asker.join();
    runner.join();
    outcome.stop = answer;
    return outcome;
}

}  // namespace tarvex::test
