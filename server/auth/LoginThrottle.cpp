/*
 * Works out when a password check may run, from two tables of failure counts under one mutex: one
 * per name and address, one per address. Admit reads them, books a slot in a table whose key is
 * past its free failures, and counts the check as pending; Ended takes the pending count back and
 * records a failure. Both must be given the same name and address, or the pending count stays up.
 */
#include "auth/LoginThrottle.h"

#include <algorithm>

std::string CLoginThrottle::NameKey(std::string_view name, std::string_view address)
{
    // No address holds a line feed, so no two pairs make the same key.
    std::string key(address);
    key += '\n';
    key += name;
    return key;
}

CLoginThrottle::State* CLoginThrottle::Find(Keys& keys, const std::string& key, int64_t nowMs)
{
    auto it = keys.find(key);
    if (it == keys.end()) return nullptr;
    State& s = it->second;
    // A pending check or a slot still ahead keeps the state, since a reset would lose the count
    // that Ended takes back.
    if (nowMs - s.lastFailureMs > kForgetMs && s.nextSlotMs <= nowMs && s.pending == 0) s = State{};
    return &s;
}

CLoginThrottle::State* CLoginThrottle::Track(Keys& keys, const std::string& key, int64_t nowMs)
{
    if (State* s = Find(keys, key, nowMs)) return s;
    if (keys.size() >= kMaxKeys)
        std::erase_if(keys, [nowMs](const auto& item) {
            const State& s = item.second;
            return nowMs - s.lastFailureMs > kForgetMs && s.nextSlotMs <= nowMs && s.pending == 0;
        });
    // Memory stays bounded under a flood of keys; past the cap new keys go untracked.
    if (keys.size() >= kMaxKeys) return nullptr;
    return &keys[key];
}

int64_t CLoginThrottle::Interval(const State& s, int free, int64_t first, int64_t max)
{
    int over = s.failures + s.pending - free;
    if (over <= 0) return 0;
    // With 3 free failures and a first interval of 1000 ms, 5 failures give over = 2 and 2000 ms;
    // 9 give 32000, cut to 30000. The shift stops at 20 so that it cannot overflow.
    return std::min(first << std::min(over - 1, 20), max);
}

CLoginThrottle::Admission CLoginThrottle::Admit(std::string_view name, std::string_view address,
                                                int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    State* byName = Track(names_, NameKey(name, address), nowMs);
    // The address's slots bind only names that have failed (or are being tried) from it.
    bool tried = byName && byName->failures + byName->pending > 0;
    State* byAddress = tried ? Track(addresses_, std::string(address), nowMs) : nullptr;
    int64_t nameInterval = byName ? Interval(*byName, kFreePerNameAddress, kFirstNameIntervalMs, kMaxNameIntervalMs) : 0;
    int64_t addressInterval =
        byAddress ? Interval(*byAddress, kFreePerAddress, kFirstAddressIntervalMs, kMaxAddressIntervalMs) : 0;
    int64_t at = nowMs;
    if (nameInterval > 0) at = std::max(at, byName->nextSlotMs);
    if (addressInterval > 0) at = std::max(at, byAddress->nextSlotMs);
    // Returning before the slots or the pending count change means a refused check leaves nothing
    // for Ended to undo.
    if (at - nowMs > kMaxWaitMs) return {false, at};
    if (nameInterval > 0) byName->nextSlotMs = at + nameInterval;
    if (addressInterval > 0) byAddress->nextSlotMs = at + addressInterval;
    if (byName) ++byName->pending;
    return {true, at};
}

void CLoginThrottle::Ended(std::string_view name, std::string_view address, bool failed, int64_t nowMs)
{
    std::lock_guard lock(mutex_);
    State* byName = Track(names_, NameKey(name, address), nowMs);
    if (byName && byName->pending > 0) --byName->pending;
    if (!failed) return;
    for (State* s : {byName, Track(addresses_, std::string(address), nowMs)}) {
        if (!s) continue;
        ++s->failures;
        s->lastFailureMs = nowMs;
    }
}
