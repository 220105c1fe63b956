#pragma once
// CTableCache: the last getTourTable answer of each tournament, so a crowd asking for the same
// table costs one database read. This process drops a tournament's entry when it stores a
// result of it; an entry is also trusted for at most kMaxAgeMs, which bounds how late a result
// stored by another server process (or an administration command) can show. Time is in
// milliseconds of a steady clock, passed in. Thread-safe.
#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

#include "store/Database.h"

class CTableCache {
public:
    static constexpr int64_t kMaxAgeMs = 1000;
    static constexpr size_t kMaxEntries = 10000;

    // True with the tournament and the answer's text when a fresh entry exists.
    bool Find(int64_t tourId, int64_t nowMs, TourRow& tour, std::string& answer);
    void Store(const TourRow& tour, std::string answer, int64_t nowMs);
    void Drop(int64_t tourId);

private:
    struct Entry {
        TourRow tour;
        std::string answer;
        int64_t storedMs;
    };

    std::mutex mutex_;
    std::unordered_map<int64_t, Entry> entries_;
};
