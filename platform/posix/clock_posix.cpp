#include <chrono>
#include <thread>

#include "platform/clock.hpp"

namespace tarvex::platform {

void sleepPrecisely(std::uint32_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace tarvex::platform
