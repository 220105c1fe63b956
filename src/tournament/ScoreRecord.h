#pragma once
// ScoreRecord: one entry of a tournament's score table. A plain value, owned by the table.
#include <cstdint>

#include "core/WString.h"

struct ScoreRecord {
    uint32_t score = 0;  // compared unsigned
    uint32_t date = 0;   // seconds after the tournament's startDate (absolute for the local one)
    CWString playerName;
    CWString keyName;  // subkey it was read from; empty for a record made in memory
    CWString log;      // the game event log's text; empty for records from the server
};
