#pragma once
// CEvent: an auto-reset event. Set() lets one waiter through (or the next Wait, when nobody
// waits); a successful wait resets it. Waits are in real time. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace platform {

class CEvent {
public:
    void Set();
    void Reset();
    // True when the event was set within timeoutMs.
    bool Wait(uint32_t timeoutMs);
    void Wait();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool set_ = false;
};

}  // namespace platform
