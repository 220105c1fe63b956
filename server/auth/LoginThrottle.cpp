#include "auth/LoginThrottle.h"

#include <algorithm>

bool CLoginThrottle::Closed(std::string_view key, int64_t now)
{
    std::lock_guard lock(mutex_);
    auto it = keys_.find(std::string(key));
    return it != keys_.end() && it->second.closedUntil > now;
}

void CLoginThrottle::Failed(std::string_view key, int64_t now)
{
    std::lock_guard lock(mutex_);
    if (keys_.size() >= kMaxKeys) DropStale(now);
    // Memory stays bounded even under a flood of addresses; past the cap new keys go untracked.
    if (keys_.size() >= kMaxKeys && !keys_.contains(std::string(key))) return;
    State& s = keys_[std::string(key)];
    if (now - s.lastFailure > kForgetSeconds) s.failures = 0;
    s.lastFailure = now;
    ++s.failures;
    int over = s.failures - freeFailures_;
    if (over > 0) s.closedUntil = now + std::min<int64_t>(int64_t{1} << std::min(over - 1, 10), kMaxDelaySeconds);
}

void CLoginThrottle::Succeeded(std::string_view key)
{
    std::lock_guard lock(mutex_);
    keys_.erase(std::string(key));
}

void CLoginThrottle::DropStale(int64_t now)
{
    std::erase_if(keys_, [now](const auto& item) {
        return now - item.second.lastFailure > kForgetSeconds && item.second.closedUntil <= now;
    });
}
