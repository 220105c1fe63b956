#pragma once
// The date texts of the tournament screens, in local time, numbers without leading zeros except
// the minutes, which are always two digits:
//   long  "month/day/year hour:minute"   e.g. "7/4/2026 9:05"
//   short "month/day/year"               e.g. "7/4/2026"
// The year is always written in full. A time that cannot be converted gives the empty text.
#include <cstdint>

#include "core/WString.h"

struct ScoreRecord;
struct TournamentRecord;

CWString LongDateText(uint32_t seconds);
CWString ShortDateText(uint32_t seconds);

// A tournament's end: the long date, or "..." when it has none (0).
CWString EndDateText(uint32_t endDate);

// When a score was made: the tournament's start plus the record's date, in the long form; "..."
// when the record has no date.
CWString ScoreDateText(const TournamentRecord& tournament, const ScoreRecord& record);
