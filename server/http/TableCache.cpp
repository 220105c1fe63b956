/*
 * Keeps one answer per tournament id behind a mutex: Store writes it, Find copies it out while it
 * is fresh, Drop removes it.
 */
#include "http/TableCache.h"

bool CTableCache::Find(int64_t tourId, int64_t nowMs, TourRow& tour, std::string& answer)
{
    std::lock_guard lock(mutex_);
    auto it = entries_.find(tourId);
    // An entry stored at 5000 is found at 5999 but not at 6000. A time before storedMs also
    // misses.
    if (it == entries_.end() || nowMs - it->second.storedMs >= kMaxAgeMs || nowMs < it->second.storedMs) return false;
    tour = it->second.tour;
    answer = it->second.answer;
    return true;
}

void CTableCache::Store(const TourRow& tour, std::string answer, int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    if (entries_.size() >= kMaxEntries && !entries_.contains(tour.id))
        std::erase_if(entries_, [nowMs](const auto& item) { return nowMs - item.second.storedMs >= kMaxAgeMs; });
    // Still full after the sweep: the new answer is not kept, while an id already present is
    // always replaced.
    if (entries_.size() >= kMaxEntries && !entries_.contains(tour.id)) return;
    entries_[tour.id] = Entry{tour, std::move(answer), nowMs};
}

void CTableCache::Drop(int64_t tourId)
{
    std::lock_guard lock(mutex_);
    entries_.erase(tourId);
}
