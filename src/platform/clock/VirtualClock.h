#pragma once
// Virtual time for headless runs: the tick count moves only when a thread sleeps (by the time it
// sleeps), so nothing really waits and a 90-second level runs in a moment.
//
// Lockstep: once EnableLockstep() has been called, time never passes the granted limit. A sleeper
// whose wake-up lies beyond it advances time to the limit and blocks until Grant() moves the limit
// on (or Release() lets time run free for good, at shutdown). The script driver grants time and
// uses WaitUntilIdle() to learn that the game has used all of it. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/clock/Clock.h"

namespace platform {

class CVirtualClock : public CClock {
public:
    explicit CVirtualClock(uint32_t startTick);

    uint32_t Now() override;
    void Sleep(uint32_t ms) override;

    void EnableLockstep();
    // Moves the limit on by ms; wakes a blocked sleeper.
    void Grant(uint32_t ms);
    // Blocks until a sleeper is blocked at the limit, or Release() was called. Answers false
    // after Release().
    bool WaitUntilIdle();
    // Ends lockstep for good; every blocked or later sleeper advances freely.
    void Release();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t now_;
    uint32_t limit_;
    bool lockstep_ = false;
    bool released_ = false;
    int blocked_ = 0;  // sleepers waiting at the limit
};

}  // namespace platform
