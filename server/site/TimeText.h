#pragma once
// Dates as the organiser types them and as people read them. Times are seconds since 1970;
// text without a zone is the server's local time (the TZ of the process), as are the dates
// shown.
#include <cstdint>
#include <string>
#include <string_view>

// "now", seconds since 1970, or ISO 8601: 2027-01-15, 2027-01-15T18:00, 2027-01-15 18:00:30,
// each optionally followed by Z, +01:00, +0100 or -05. False for anything else, an impossible
// date (2027-02-30) included.
bool ParseTimeArg(std::string_view text, int64_t now, int64_t& out);

// 2027-01-15 18:00, local time.
std::string LocalDateTime(int64_t t);
// 2027-01-15, local time.
std::string LocalDate(int64_t t);
// 2027-01-15T18:00:00+01:00: local time with its offset, which ParseTimeArg reads back.
std::string IsoDateTime(int64_t t);
// The local zone at `t` as people know it: "CET (UTC+01:00)".
std::string ZoneText(int64_t t);
// A span to come, coarsely: "2 d 4 h", "3 h 20 min", "5 min", "under a minute".
std::string SpanText(int64_t seconds);
