/*
 * Hands out the installed clock, or a real one built on first use when none is installed.
 */
#include "platform/clock/Clock.h"

#include <atomic>

#include "platform/clock/SteadyClock.h"

namespace platform {
namespace {
CSteadyClock& RealClock()
{
    static CSteadyClock clock;
    return clock;
}
std::atomic<CClock*> installed{nullptr};
}  // namespace

void SetClock(CClock* clock) { installed.store(clock); }

CClock& CurrentClock()
{
    CClock* clock = installed.load();
    return clock ? *clock : RealClock();
}

// Keeps the clock found here, so the matching end reaches the same one even if another is
// installed meanwhile.
CRealTimePace::CRealTimePace() : clock_(CurrentClock()) { clock_.BeginRealTimePace(); }
CRealTimePace::~CRealTimePace() { clock_.EndRealTimePace(); }

uint32_t TickCount() { return CurrentClock().Now(); }
void Sleep(uint32_t ms) { CurrentClock().Sleep(ms); }

}  // namespace platform
