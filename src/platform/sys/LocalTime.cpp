#include "platform/sys/LocalTime.h"

#include <atomic>
#include <ctime>

#include "platform/clock/Clock.h"

namespace platform {
namespace {
std::atomic<bool> pinned{false};
std::atomic<int64_t> pinnedEpoch{0};
std::atomic<uint32_t> pinnedTick{0};

int64_t SystemOrPinnedEpoch()
{
    if (!pinned.load()) return static_cast<int64_t>(std::time(nullptr));
    // Unsigned difference: the tick count only moves forward, across its wrap too.
    const uint32_t elapsedMs = TickCount() - pinnedTick.load();
    return pinnedEpoch.load() + elapsedMs / 1000;
}
}  // namespace

uint32_t LocalNow() { return static_cast<uint32_t>(LocalSecondsOf(SystemOrPinnedEpoch())); }

void PinLocalTime(int64_t epoch)
{
    pinnedEpoch.store(epoch);
    pinnedTick.store(TickCount());
    pinned.store(true);
}

void UnpinLocalTime() { pinned.store(false); }

int64_t LocalSecondsOf(int64_t epoch)
{
    const std::time_t t = static_cast<std::time_t>(epoch);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    if (local.tm_year < 0) return 0;  // before 1900
    // Rebuild from the calendar fields alone and let the library decide daylight saving.
    std::tm fields{};
    fields.tm_year = local.tm_year;
    fields.tm_mon = local.tm_mon;
    fields.tm_mday = local.tm_mday;
    fields.tm_hour = local.tm_hour;
    fields.tm_min = local.tm_min;
    fields.tm_sec = local.tm_sec;
    fields.tm_isdst = -1;
    const std::time_t back = std::mktime(&fields);
    // mktime's failure value is also a real second (23:59:59 on 1969-12-31 UTC); only report
    // failure when the fields did not describe that second.
    if (back == static_cast<std::time_t>(-1) && epoch != -1) return 0;
    return static_cast<int64_t>(back);
}

bool ToLocalDateTime(int64_t seconds, LocalDateTime& out)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    if (!localtime_r(&t, &local)) return false;
    out.year = local.tm_year + 1900;
    out.month = local.tm_mon + 1;
    out.day = local.tm_mday;
    out.hour = local.tm_hour;
    out.minute = local.tm_min;
    out.second = local.tm_sec;
    return true;
}

}  // namespace platform
