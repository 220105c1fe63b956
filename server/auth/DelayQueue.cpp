/*
 * Keeps jobs in a multimap sorted by due time while one thread sleeps until the earliest is due.
 * Schedule and Stop change the state under the mutex, then wake that thread. Jobs run with the
 * mutex released, so they may call Schedule themselves.
 */
#include "auth/DelayQueue.h"

#include <vector>

CDelayQueue::CDelayQueue(size_t maxJobs) : maxJobs_(maxJobs), thread_([this] { Work(); }) {}

CDelayQueue::~CDelayQueue() { Stop(); }

bool CDelayQueue::Schedule(Clock::time_point at, Job job)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || jobs_.size() >= maxJobs_) return false;
        jobs_.emplace(at, std::move(job));
    }
    changed_.notify_one();
    return true;
}

void CDelayQueue::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_one();
    if (thread_.joinable()) thread_.join();
}

size_t CDelayQueue::Waiting() const
{
    std::lock_guard lock(mutex_);
    return jobs_.size();
}

void CDelayQueue::Work()
{
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (jobs_.empty()) {
            changed_.wait(lock);
            continue;
        }
        auto first = jobs_.begin();
        if (first->first > Clock::now()) {
            // Also wakes when a job is added; the loop then looks up the first entry again, as the
            // new one may be due sooner.
            changed_.wait_until(lock, first->first);
            continue;
        }
        Job job = std::move(first->second);
        jobs_.erase(first);
        lock.unlock();
        job(false);
        lock.lock();
    }
    std::multimap<Clock::time_point, Job> left;
    left.swap(jobs_);
    lock.unlock();
    for (auto& [at, job] : left) job(true);
}
