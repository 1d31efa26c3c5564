#include <windows.h>

// timeapi.h uses the types windows.h declares.
#include <timeapi.h>

#include "platform/clock.hpp"

namespace tarvex::platform {

namespace {

// The system's timer resolution raised to 1 ms while the process lives: a
// Sleep below the default tick would otherwise last the whole tick, and
// the serial line's waits of a few character times would cost 15.6 ms each.
class FineTimer {
public:
    FineTimer() : raised_(timeBeginPeriod(1) == TIMERR_NOERROR) {}
    ~FineTimer() {
        if (raised_) timeEndPeriod(1);
    }
    FineTimer(const FineTimer&) = delete;
    FineTimer& operator=(const FineTimer&) = delete;

private:
    bool raised_;
};

}  // namespace

void sleepPrecisely(std::uint32_t ms) {
    // The default tick is 15.6 ms: only shorter waits need the finer timer.
    constexpr std::uint32_t DefaultTickMs = 16;
    if (ms > 0 && ms < DefaultTickMs) {
        static const FineTimer fine;
        (void)fine;
    }
    Sleep(ms);
}

}  // namespace tarvex::platform
