/*
 * Runs jobs in the order they were queued, on threads that loop in Work. The mutex guards the
 * queue and the stop flag, and the condition variable wakes a thread when either changes.
 */
#include "http/WorkPool.h"

CWorkPool::CWorkPool(size_t threads, size_t maxQueued) : maxQueued_(maxQueued)
{
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CWorkPool::~CWorkPool() { Stop(); }

bool CWorkPool::TrySubmit(std::function<void()> job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= maxQueued_) return false;
        jobs_.push_back(std::move(job));
    }
    ready_.notify_one();
    return true;
}

void CWorkPool::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

size_t CWorkPool::Queued() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void CWorkPool::Work()
{
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return !jobs_.empty() || stopping_; });
            // The wait ended with no job, so the pool is stopping. Testing the queue and not the
            // flag is what lets queued jobs finish first.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
            ++busy_;
        }
        // Runs without the lock, so other threads can take jobs meanwhile and the job may itself
        // call TrySubmit.
        job();
        --busy_;
    }
}
