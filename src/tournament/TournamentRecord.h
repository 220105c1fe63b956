#pragma once
// TournamentRecord: one tournament as stored under the tournaments key. A plain value, owned by
// the list or score table that holds it. Dates are seconds since 1970; id 0 is the local
// tournament, whose dates and seed are 0 and whose title is empty.
#include <cstdint>

#include "core/WString.h"

struct TournamentRecord {
    static constexpr uint32_t kDefaultMaxRecords = 10;

    CWString player;   // name this device plays under
    CWString title;    // empty for the local tournament
    CWString path;     // the tournament's key below the store root
    uint32_t startDate = 0;
    uint32_t endDate = 0;  // 0: no end
    uint32_t id = 0;
    uint32_t seed = 0;  // added by the game to its own per-level seed
    uint32_t maxRecords = kDefaultMaxRecords;
};
