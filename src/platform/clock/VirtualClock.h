#pragma once
// Virtual time for headless runs: the tick count moves only when a thread sleeps (by the time it
// sleeps), so nothing really waits and a 90-second level runs in a moment.
//
// Lockstep: once EnableLockstep() has been called, time never passes the granted limit. A sleeper
// whose wake-up lies beyond it advances time to the limit and blocks until Grant() moves the limit
// on (or Release() lets time run free for good, at shutdown). The script driver grants time and
// uses WaitUntilIdle() to learn that the game has used all of it. GrantSteps() grants time in
// steps and lets the sleeper itself decide at each step's end whether to stop there, so a script
// that waits for a condition does not trade two thread switches per step with the game.
//
// Real-time pace: while BeginRealTimePace() calls outnumber EndRealTimePace() calls, a sleeper
// also waits for real time, so virtual time since the pace began never runs ahead of real time
// since then (a sleeper waiting for real time is not idle). Thread-safe.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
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
    // Grants up to ms in steps of step ms (> 0). A sleeper that reaches the end of a step calls
    // `stop` there, on its own thread and outside the clock's lock, and the grant ends at that
    // step when it answers true; the same stopping point as granting one step at a time and
    // asking in between. `stop` must not call back into a grant.
    void GrantSteps(uint32_t ms, uint32_t step, std::function<bool()> stop);
    // Blocks until a sleeper is blocked at the limit, or Release() was called. Answers false
    // after Release().
    bool WaitUntilIdle();
    // Ends lockstep for good; every blocked or later sleeper advances freely.
    void Release();

    void BeginRealTimePace() override;
    void EndRealTimePace() override;

private:
    using RealTime = std::chrono::steady_clock::time_point;
    // When real time allows the clock to reach `tick` under the pace.
    RealTime RealTimeOf(uint32_t tick) const;
    bool Paced() const { return pacers_ > 0 && !released_; }
    // At the limit with a stepped grant going: asks its condition and moves the limit one step
    // on when the grant goes on. True when the limit moved.
    bool NextStep(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_;
    std::condition_variable changed_;
    uint32_t now_;
    uint32_t limit_;
    bool lockstep_ = false;
    bool released_ = false;
    int blocked_ = 0;  // sleepers waiting at the limit
    int pacers_ = 0;
    // The stepped grant: what is left of it beyond the limit, its step and its condition.
    uint32_t stepsLeft_ = 0;
    uint32_t step_ = 0;
    std::function<bool()> stop_;
    bool asking_ = false;  // a sleeper is asking the condition
    uint64_t grants_ = 0;  // counts grants, so a step asked outside the lock knows it still holds
    uint32_t paceTick_ = 0;  // where the pace began, on both clocks
    RealTime paceStart_;
};

}  // namespace platform
