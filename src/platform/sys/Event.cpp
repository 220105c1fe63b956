/*
 * Guards one flag with a mutex; a successful wait clears it, so two Sets before a Wait release one
 * waiter.
 */
#include "platform/sys/Event.h"

#include <chrono>

namespace platform {

void CEvent::Set()
{
    std::lock_guard lock(mutex_);
    set_ = true;
    changed_.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool CEvent::Wait(uint32_t timeoutMs)
{
    std::unique_lock lock(mutex_);
    // The predicate absorbs spurious wakeups and sees an earlier Set.
    if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return set_; }))
        return false;
    set_ = false;
    return true;
}

void CEvent::Wait()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
    set_ = false;
}

}  // namespace platform
