#include "platform/clock/VirtualClock.h"

#include <algorithm>
#include <cassert>

namespace platform {

CVirtualClock::CVirtualClock(uint32_t startTick) : now_(startTick), limit_(startTick) {}

uint32_t CVirtualClock::Now()
{
    std::lock_guard lock(mutex_);
    return now_;
}

void CVirtualClock::Sleep(uint32_t ms)
{
    std::unique_lock lock(mutex_);
    const uint32_t wake = now_ + ms;
    for (;;) {
        const bool capped = lockstep_ && !released_ && TickBefore(limit_, wake);
        const uint32_t target = capped ? limit_ : wake;
        if (Paced() && std::chrono::steady_clock::now() < RealTimeOf(target)) {
            // Not idle: real time is still on its way.
            changed_.wait_until(lock, RealTimeOf(target));
            continue;
        }
        if (!capped) break;
        // Use what is granted, then wait for more.
        if (TickBefore(now_, limit_)) now_ = limit_;
        if (NextStep(lock)) continue;
        ++blocked_;
        changed_.notify_all();
        changed_.wait(lock);
        --blocked_;
    }
    // Another sleeper may have moved time past our wake-up; time never goes back.
    if (TickBefore(now_, wake)) now_ = wake;
    changed_.notify_all();
}

void CVirtualClock::BeginRealTimePace()
{
    std::lock_guard lock(mutex_);
    if (pacers_++ == 0) {
        paceTick_ = now_;
        paceStart_ = std::chrono::steady_clock::now();
    }
}

void CVirtualClock::EndRealTimePace()
{
    std::lock_guard lock(mutex_);
    if (pacers_ > 0 && --pacers_ == 0) changed_.notify_all();
}

CVirtualClock::RealTime CVirtualClock::RealTimeOf(uint32_t tick) const
{
    // Ticks before pacing began count as no distance, so they cause no wait.
    const int32_t ahead = std::max(TickDiff(tick, paceTick_), 0);
    return paceStart_ + std::chrono::milliseconds(ahead);
}

void CVirtualClock::EnableLockstep()
{
    std::lock_guard lock(mutex_);
    lockstep_ = true;
    limit_ = now_;
}

void CVirtualClock::Grant(uint32_t ms)
{
    std::lock_guard lock(mutex_);
    ++grants_;
    stepsLeft_ = 0;
    stop_ = nullptr;
    limit_ += ms;
    changed_.notify_all();
}

void CVirtualClock::GrantSteps(uint32_t ms, uint32_t step, std::function<bool()> stop)
{
    assert(step > 0 && "a stepped grant needs steps");
    std::lock_guard lock(mutex_);
    ++grants_;
    const uint32_t first = std::min(ms, step);
    stepsLeft_ = ms - first;
    step_ = step;
    stop_ = std::move(stop);
    limit_ += first;
    changed_.notify_all();
}

bool CVirtualClock::NextStep(std::unique_lock<std::mutex>& lock)
{
    // One sleeper asks at a time; the others wait at the limit for its answer.
    if (stepsLeft_ == 0 || released_ || asking_) return false;
    const uint64_t grant = grants_;
    const std::function<bool()> stop = stop_;
    // The condition reads the caller's own state and may read the clock.
    asking_ = true;
    lock.unlock();
    const bool stopHere = stop && stop();
    lock.lock();
    asking_ = false;
    // A new grant or a release meanwhile replaces this one; the caller looks again.
    if (grant != grants_ || released_) return true;
    if (stopHere) {
        stepsLeft_ = 0;
        stop_ = nullptr;
        return false;
    }
    const uint32_t next = std::min(stepsLeft_, step_);
    stepsLeft_ -= next;
    limit_ += next;
    if (stepsLeft_ == 0) stop_ = nullptr;
    changed_.notify_all();
    return true;
}

bool CVirtualClock::WaitUntilIdle()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return released_ || (blocked_ > 0 && now_ == limit_ && !asking_); });
    return !released_;
}

void CVirtualClock::Release()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
}

}  // namespace platform
