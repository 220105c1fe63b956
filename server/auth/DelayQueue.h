#pragma once
// CDelayQueue: runs jobs at a later time on one thread of its own, so that a delayed check
// holds no worker and no connection while it waits. At most `maxJobs` wait at once; Schedule
// refuses beyond that. Jobs must be quick (they hand work on). Stop drops what waits, after
// running it with `cancelled` set, so each job learns its end. Thread-safe.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

class CDelayQueue {
public:
    using Clock = std::chrono::steady_clock;
    using Job = std::function<void(bool cancelled)>;

    explicit CDelayQueue(size_t maxJobs);
    ~CDelayQueue();
    CDelayQueue(const CDelayQueue&) = delete;
    CDelayQueue& operator=(const CDelayQueue&) = delete;

    bool Schedule(Clock::time_point at, Job job);
    void Stop();
    size_t Waiting() const;

private:
    void Work();

    size_t maxJobs_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::multimap<Clock::time_point, Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};
