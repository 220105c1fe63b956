#pragma once
// Game logs for the tests, in the text form the game writes.
#include <cstdint>
#include <cstdio>
#include <string>

namespace servertest {

inline std::string LogEntry(int code, int64_t value)
{
    char text[24];
    std::snprintf(text, sizeof text, "%X%X/", static_cast<unsigned>(code),
                  static_cast<unsigned>(static_cast<uint32_t>(value)));
    return text;
}

// One level started `start` s after the tournament began and ended `length` s later.
inline std::string OneLevelLog(int64_t start, int64_t length, int64_t seed = 12345)
{
    return LogEntry(0xA1, start) + LogEntry(0xA6, seed) + LogEntry(0xA5, start + length);
}

}  // namespace servertest
