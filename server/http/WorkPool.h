#pragma once
// CWorkPool: a fixed set of threads and a bounded queue of jobs. TrySubmit never waits: when
// `maxQueued` jobs wait already it refuses at once, so the caller can say "busy" instead of
// letting a queue grow. Stop runs what is queued, then ends the threads. Thread-safe.
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class CWorkPool {
public:
    CWorkPool(size_t threads, size_t maxQueued);
    ~CWorkPool();
    CWorkPool(const CWorkPool&) = delete;
    CWorkPool& operator=(const CWorkPool&) = delete;

    bool TrySubmit(std::function<void()> job);
    void Stop();

    size_t Threads() const { return threads_.size(); }
    size_t Queued() const;
    size_t Busy() const { return busy_.load(); }
    size_t MaxQueued() const { return maxQueued_; }

private:
    void Work();

    size_t maxQueued_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
    bool stopping_ = false;
    std::atomic<size_t> busy_{0};
    std::vector<std::thread> threads_;
};
