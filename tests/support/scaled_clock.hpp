#pragma once
// Real time, run faster by a factor: the threads of a test meet in whatever
// order the scheduler gives them, as on the system clock, while the link's
// long waits (a USB recovery's seconds) pass in a fraction of the time.
#include <chrono>
#include <cstdint>
#include <thread>

#include "platform/clock.hpp"

namespace tarvex::test {

class ScaledClock final : public platform::Clock {
public:
    explicit ScaledClock(std::uint32_t factor) : factor_(factor ? factor : 1) {}
    std::uint32_t tickMs() override { return static_cast<std::uint32_t>(monotonicMs()); }
    std::uint64_t monotonicMs() override {
        const auto real = std::chrono::steady_clock::now() - start_;
        return 1000 + static_cast<std::uint64_t>(
                          std::chrono::duration_cast<std::chrono::microseconds>(real).count()) *
                          factor_ / 1000;
    }
    void sleepMs(std::uint32_t ms) override {
        std::this_thread::sleep_for(std::chrono::microseconds(std::uint64_t{ms} * 1000 / factor_));
    }
    std::chrono::system_clock::time_point wallNow() override { return std::chrono::system_clock::now(); }

private:
    const std::uint32_t factor_;
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace tarvex::test
