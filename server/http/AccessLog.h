#pragma once
// CAccessLog: one line per answered request on standard error, each written with a single
// write so lines from many threads never interleave:
//   2026-12-18T23:10:00Z 127.0.0.1 getTourList OK 200 3.2ms
// and, after an answer of 500 or 503, a second line with its reason. Only the client address,
// the command, the STATE, the status and the time appear: never a password, a body or a log.
// Thread-safe; it can be turned off (benchmarks of the raw server).
#include <string_view>

class CAccessLog {
public:
    explicit CAccessLog(bool enabled = true) : enabled_(enabled) {}

    void Write(std::string_view clientAddress, std::string_view command, std::string_view state,
               int status, double ms, std::string_view reason) const;

    // Text from the outside (a path) with anything but printable ASCII replaced, and cut short.
    static void AppendSafe(std::string& line, std::string_view text, size_t max);

private:
    bool enabled_;
};
