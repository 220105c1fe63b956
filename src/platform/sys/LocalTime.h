#pragma once
// The local date and time, as the game stores it: the local calendar date and time of day turned
// back into seconds since 1970-01-01 00:00 as a local time, daylight saving decided from the date
// itself (so the result is the ordinary epoch time except inside the repeated hour of a
// daylight-saving change). A date before the year 1900 gives 0.
//
// Headless runs may pin the clock (--now EPOCH): from the pin on, "now" is the pinned epoch plus
// the whole seconds the tick count has advanced since, so it follows the virtual clock. Pin or
// unpin before any thread reads the time; reading is then safe from any thread.
#include <cstdint>

namespace platform {

struct LocalDateTime {
    int year = 0;    // four digits, e.g. 2026
    int month = 0;   // 1..12
    int day = 0;     // 1..31
    int hour = 0;    // 0..23
    int minute = 0;  // 0..59
    int second = 0;  // 0..60
};

// "Now" in seconds since 1970, as 32 bits (the width of every stored date).
uint32_t LocalNow();

// Makes LocalNow() start from `epoch` (seconds since 1970 UTC) at the current tick count.
void PinLocalTime(int64_t epoch);
// Back to the system's clock.
void UnpinLocalTime();

// The conversion LocalNow() applies to the system or pinned time `epoch`.
int64_t LocalSecondsOf(int64_t epoch);

// `seconds` since 1970 as the local calendar date and time. False (and `out` unchanged) when the
// time cannot be represented.
bool ToLocalDateTime(int64_t seconds, LocalDateTime& out);

}  // namespace platform
