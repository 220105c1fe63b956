/*
 * Turns stored times in seconds into the texts the tournament screens show. EndDateText and
 * ScoreDateText test for a zero date first and leave the rest to LongDateText, so a nonzero time
 * that cannot be converted gives empty text, not the dots.
 */
#include "tournament/DateText.h"

#include <cstdio>

#include "platform/sys/LocalTime.h"
#include "tournament/ScoreRecord.h"
#include "tournament/TournamentRecord.h"

namespace {
const char* const kNoDate = "...";
}  // namespace

CWString LongDateText(uint32_t seconds)
{
    platform::LocalDateTime t;
    if (!platform::ToLocalDateTime(seconds, t)) return CWString();
    char text[64];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%02d", t.month, t.day, t.year, t.hour, t.minute);
    return CWString(text);
}

CWString ShortDateText(uint32_t seconds)
{
    platform::LocalDateTime t;
    if (!platform::ToLocalDateTime(seconds, t)) return CWString();
    char text[48];
    std::snprintf(text, sizeof text, "%d/%d/%d", t.month, t.day, t.year);
    return CWString(text);
}

CWString EndDateText(uint32_t endDate)
{
    return endDate == 0 ? CWString(kNoDate) : LongDateText(endDate);
}

CWString ScoreDateText(const TournamentRecord& tournament, const ScoreRecord& record)
{
    // Tested before the sum, which would otherwise show the tournament's start as the score's
    // date.
    if (record.date == 0) return CWString(kNoDate);
    // 32-bit sum, as the stored values are.
    return LongDateText(tournament.startDate + record.date);
}
