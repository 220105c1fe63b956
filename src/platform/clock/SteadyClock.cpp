/*
 * Real time from the steady clock, its millisecond count cut to the low 32 bits, so only
 * differences between ticks mean anything.
 */
#include "platform/clock/SteadyClock.h"

#include <chrono>
#include <thread>

namespace platform {

uint32_t CSteadyClock::Now()
{
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

void CSteadyClock::Sleep(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace platform
