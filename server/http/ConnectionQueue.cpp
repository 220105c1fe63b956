/*
 * Runs queued jobs on a fixed set of threads, oldest first, with mutex_ guarding the queue and
 * both flags. enqueue waits on room_ and signals ready_, while a worker waits on ready_ and
 * signals room_.
 */
#include "http/ConnectionQueue.h"

CConnectionQueue::CConnectionQueue(size_t workers, size_t maxPending) : maxPending_(maxPending)
{
    for (size_t i = 0; i < workers; ++i) threads_.emplace_back([this] { Work(); });
}

CConnectionQueue::~CConnectionQueue() { shutdown(); }

void CConnectionQueue::enqueue(std::function<void()> fn)
{
    std::unique_lock lock(mutex_);
    room_.wait(lock, [this] { return jobs_.size() < maxPending_ || released_ || shutdown_; });
    jobs_.push_back(std::move(fn));
    ready_.notify_one();
}

void CConnectionQueue::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (shutdown_ && threads_.empty()) return;
        shutdown_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
}

void CConnectionQueue::Release()
{
    std::lock_guard lock(mutex_);
    released_ = true;
    room_.notify_all();
}

void CConnectionQueue::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !jobs_.empty() || shutdown_; });
            // Shutdown alone does not end a worker: the queue must be empty too, so jobs already
            // accepted still run.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            room_.notify_one();
        }
        // Called outside the lock; under it the workers would run one job at a time.
        job();
    }
}
