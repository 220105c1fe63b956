/*
 * Turns typed times into seconds since 1970 and seconds back into text. The parsing helpers share
 * a cursor, `at`, which moves past what they matched; ParseIso reads a date, an optional time and
 * an optional zone with them and leaves the calendar arithmetic to the C library. Output goes
 * through localtime_r, so it follows the zone of the process.
 */
#include "site/TimeText.h"

#include <cstdio>
#include <ctime>

namespace {

// Reads exactly `digits` decimal digits at `at`.
bool Digits(std::string_view text, size_t& at, size_t digits, int& value)
{
    // On failure `at` stays where it was, but `value` may already hold part of the number.
    if (at + digits > text.size()) return false;
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        char c = text[at + i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += digits;
    return true;
}

bool Expect(std::string_view text, size_t& at, char c)
{
    if (at >= text.size() || text[at] != c) return false;
    ++at;
    return true;
}

// Z, +HH, +HH:MM or +HHMM (or -), as seconds east of UTC.
bool ParseZone(std::string_view text, size_t& at, int& offset)
{
    if (Expect(text, at, 'Z')) {
        offset = 0;
        return at == text.size();
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return false;
    int sign = text[at++] == '-' ? -1 : 1;
    int hours = 0, minutes = 0;
    if (!Digits(text, at, 2, hours)) return false;
    if (at < text.size()) {
        // The result is ignored because the colon is optional: +01:00 and +0100 both reach the
        // minutes. A lone "+01:" fails there for want of digits.
        Expect(text, at, ':');
        if (!Digits(text, at, 2, minutes)) return false;
    }
    if (at != text.size() || hours > 23 || minutes > 59) return false;
    // -05:30 gives -(5 * 3600 + 30 * 60) = -19800.
    offset = sign * (hours * 3600 + minutes * 60);
    return true;
}

bool ParseIso(std::string_view text, int64_t& out)
{
    size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!Digits(text, at, 4, year) || !Expect(text, at, '-') || !Digits(text, at, 2, month) ||
        !Expect(text, at, '-') || !Digits(text, at, 2, day))
        return false;
    if (at < text.size() && (text[at] == 'T' || text[at] == ' ')) {
        ++at;
        if (!Digits(text, at, 2, hour) || !Expect(text, at, ':') || !Digits(text, at, 2, minute))
            return false;
        // The comma operator steps over the colon before the seconds are read, so a colon with no
        // two digits after it is refused.
        if (at < text.size() && text[at] == ':' && (++at, !Digits(text, at, 2, second))) return false;
    }
    // Whatever is left must be a zone reaching to the end of the text, so trailing characters fail
    // in ParseZone. A bare date may carry a zone too.
    bool zoned = at < text.size();
    int offset = 0;
    if (zoned && !ParseZone(text, at, offset)) return false;
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 59)
        return false;
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime work out whether summer time applies on that date.
    tm.tm_isdst = -1;
    std::tm asked = tm;
    time_t t = zoned ? timegm(&tm) : mktime(&tm);
    // Both normalise: a day past the month's end comes back as another date.
    if (t == static_cast<time_t>(-1) || tm.tm_mday != asked.tm_mday || tm.tm_mon != asked.tm_mon)
        return false;
    // With a zone, timegm took the fields as UTC: 18:00+01:00 is first read as 18:00 UTC, and
    // subtracting 3600 gives 17:00 UTC. Without one `offset` is 0.
    out = static_cast<int64_t>(t) - offset;
    return out >= 0;
}

std::tm Local(int64_t t)
{
    time_t raw = static_cast<time_t>(t);
    std::tm tm{};
    localtime_r(&raw, &tm);
    return tm;
}

std::string Format(int64_t t, const char* format)
{
    std::tm tm = Local(t);
    char text[64];
    size_t n = std::strftime(text, sizeof text, format, &tm);
    return std::string(text, n);
}

std::string OffsetText(long seconds)
{
    char text[48];
    long a = seconds < 0 ? -seconds : seconds;
    // The sign is taken off first so that the divisions work on a positive number: -12600 gives 3
    // hours and 210 % 60 = 30 minutes, "-03:30".
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", seconds < 0 ? '-' : '+', a / 3600, a / 60 % 60);
    return text;
}

}  // namespace

bool ParseTimeArg(std::string_view text, int64_t now, int64_t& out)
{
    if (text == "now") {
        out = now;
        return true;
    }
    // Twelve digits cannot overflow int64_t. Digits alone are read as seconds, so 20270115 is not
    // a date; a longer run goes on to ParseIso, which refuses it for lack of dashes.
    if (!text.empty() && text.size() <= 12 && text.find_first_not_of("0123456789") == std::string_view::npos) {
        out = 0;
        for (char c : text) out = out * 10 + (c - '0');
        return true;
    }
    return ParseIso(text, out);
}

std::string LocalDateTime(int64_t t) { return Format(t, "%Y-%m-%d %H:%M"); }

std::string LocalDate(int64_t t) { return Format(t, "%Y-%m-%d"); }

std::string IsoDateTime(int64_t t)
{
    return Format(t, "%Y-%m-%dT%H:%M:%S") + OffsetText(Local(t).tm_gmtoff);
}

std::string ZoneText(int64_t t)
{
    std::tm tm = Local(t);
    std::string offset = "UTC" + OffsetText(tm.tm_gmtoff);
    std::string name = tm.tm_zone ? tm.tm_zone : "";
    if (name.empty() || name == "UTC" || name == "GMT") return offset == "UTC+00:00" ? "UTC" : offset;
    return name + " (" + offset + ")";
}

std::string SpanText(int64_t seconds)
{
    // Negative spans end here as well.
    if (seconds < 60) return "under a minute";
    // 187200 seconds are 3120 minutes, 52 hours and 2 days, shown as "2 d 4 h".
    int64_t minutes = seconds / 60, hours = minutes / 60, days = hours / 24;
    if (days > 0) return std::to_string(days) + " d " + std::to_string(hours % 24) + " h";
    if (hours > 0) return std::to_string(hours) + " h " + std::to_string(minutes % 60) + " min";
    return std::to_string(minutes) + " min";
}
