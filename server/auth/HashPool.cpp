/*
 * Shares a fixed set of threads between addresses and their names by two levels of turns.
 * TrySubmit files a job under its address and name, and Work takes the front address, takes one
 * job from its front name, and puts both at the back if they have more. One mutex guards the
 * queues, turn lists and counts, and is released before any job function is called.
 */
#include "auth/HashPool.h"

#include <sys/resource.h>
#include <unistd.h>

namespace {

size_t QueuedFor(const std::unordered_map<std::string, std::deque<CHashPool::Job>>& names,
                 const std::string& name)
{
    auto it = names.find(name);
    return it == names.end() ? 0 : it->second.size();
}

}  // namespace

CHashPool::CHashPool(size_t threads, size_t maxQueued) : maxQueued_(maxQueued)
{
    for (size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
}

CHashPool::~CHashPool() { Stop(); }

// Needs the mutex held. The chosen job is only moved to `out`; TrySubmit calls its `refuse` later.
bool CHashPool::PushOut(const std::string& address, const std::string& name, Job& out)
{
    Address* greedy = nullptr;
    const std::string* greedyKey = nullptr;
    for (auto& [key, a] : addresses_)
        if (!greedy || a.size > greedy->size) {
            greedy = &a;
            greedyKey = &key;
        }
    if (!greedy) return false;
    auto own = addresses_.find(address);
    size_t ownSize = own == addresses_.end() ? 0 : own->second.size;
    const bool same = *greedyKey == address;
    // The greediest address must lead by at least two, so that a swap evens things out. At 5
    // against the newcomer's 3 it gives one up and both end at 4; at 5 against 4 the newcomer is
    // refused, as the swap would only reverse the lead.
    if (!same && greedy->size <= ownSize + 1) return false;
    std::deque<Job>* longest = nullptr;
    const std::string* longestName = nullptr;
    for (auto& [key, jobs] : greedy->names)
        if (!longest || jobs.size() > longest->size()) {
            longest = &jobs;
            longestName = &key;
        }
    // Within one address the same margin applies between names: a name with 3 checks yields to one
    // with 1, but not to one with 2.
    if (same && (*longestName == name || longest->size() <= QueuedFor(greedy->names, name) + 1)) return false;
    // Workers take from the front, so taking from the back costs the check that has waited least.
    out = std::move(longest->back());
    longest->pop_back();
    --greedy->size;
    --queued_;
    // A name or address whose queue is now empty stays in its turn list; Work skips it.
    return true;
}

bool CHashPool::TrySubmit(std::string_view addressText, std::string_view nameText, Job job)
{
    Job pushedOut;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return false;
        std::string address(addressText), name(nameText);
        if (queued_ >= maxQueued_ && !PushOut(address, name, pushedOut)) return false;
        Address& a = addresses_[address];
        if (a.size == 0 && !a.names.empty()) a.names.clear();
        // An address joins the turn list only with its first check, so 50 queued checks still get
        // it one turn per round.
        if (a.size == 0) turns_.push_back(address);
        std::deque<Job>& jobs = a.names[name];
        if (jobs.empty()) a.turns.push_back(name);
        jobs.push_back(std::move(job));
        ++a.size;
        ++queued_;
    }
    ready_.notify_one();
    // Called after the lock is released, because a callback that used the pool again would block
    // on the mutex. It is empty when nothing was pushed out.
    if (pushedOut.refuse) pushedOut.refuse();
    return true;
}

void CHashPool::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    ready_.notify_all();
    for (std::thread& t : threads_)
        if (t.joinable()) t.join();
}

size_t CHashPool::Queued() const
{
    std::lock_guard lock(mutex_);
    return queued_;
}

void CHashPool::Work()
{
    // Below the I/O and database threads: a storm of new logins slows itself, not the rest.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            ready_.wait(lock, [this] { return queued_ > 0 || stopping_; });
            // Stopping alone does not end a thread: it leaves only when the queue is empty, so
            // accepted checks still run.
            if (queued_ == 0) return;
            while (!job.run) {
                if (turns_.empty()) {  // cannot happen while queued_ counts right; never spin
                    queued_ = 0;
                    break;
                }
                std::string address = std::move(turns_.front());
                turns_.pop_front();
                auto at = addresses_.find(address);
                if (at == addresses_.end()) continue;
                Address& a = at->second;
                // Goes on past names whose queue PushOut emptied, until one yields a job.
                while (!job.run && !a.turns.empty()) {
                    std::string name = std::move(a.turns.front());
                    a.turns.pop_front();
                    auto jobs = a.names.find(name);
                    if (jobs == a.names.end()) continue;
                    if (!jobs->second.empty()) {
                        job = std::move(jobs->second.front());
                        jobs->second.pop_front();
                        --a.size;
                        --queued_;
                    }
                    // Back of the line for the name's next check; an empty queue is dropped.
                    if (jobs->second.empty()) a.names.erase(jobs);
                    else a.turns.push_back(std::move(name));
                }
                // If address A holds three checks and B one, with A in front, the order served is
                // A, B, A, A.
                if (a.size == 0) addresses_.erase(at);
                else turns_.push_back(std::move(address));
            }
            if (!job.run) continue;
            // Raised before the lock is released, so a check that has left Queued() already shows
            // in Busy().
            ++busy_;
        }
        job.run();
        --busy_;
    }
}
