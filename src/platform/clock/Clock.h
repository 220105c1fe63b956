#pragma once
// The one source of time for all game code: the tick count in milliseconds (unsigned 32-bit,
// wraps after about 49.7 days) and a sleep. Backed by the real steady clock, or by a virtual
// clock in headless runs (see VirtualClock.h). Ticks are compared as signed 32-bit differences,
// which stays right across the wrap.
#include <cstdint>

namespace platform {

class CClock {
public:
    virtual ~CClock() = default;
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

uint32_t TickCount();
void Sleep(uint32_t ms);

// Installs the clock every later call reads; null restores the real clock. Borrowed: the caller
// keeps it alive while it is installed. Install before any thread that reads time starts.
void SetClock(CClock* clock);
CClock& CurrentClock();

// a - b as a signed distance: positive when a is later than b.
inline int32_t TickDiff(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b); }
// True when a is strictly earlier than b.
inline bool TickBefore(uint32_t a, uint32_t b) { return TickDiff(a, b) < 0; }

}  // namespace platform
