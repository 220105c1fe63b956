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
    // Counted: while more begins than ends have been made, time moves no faster than real time.
    // The real clock does so anyway.
    virtual void BeginRealTimePace() {}
    virtual void EndRealTimePace() {}
};

// While one exists (on any thread), the installed clock moves no faster than real time: a
// request to the outside world is pending and must get the real time it needs, however fast
// virtual time otherwise runs.
class CRealTimePace {
public:
    CRealTimePace();
    ~CRealTimePace();
    CRealTimePace(const CRealTimePace&) = delete;
    CRealTimePace& operator=(const CRealTimePace&) = delete;

private:
    CClock& clock_;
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
