/*
 * Builds each access line in one string and hands it to standard error in one call. Address,
 * command and state pass through AppendSafe, so a space or line feed inside them cannot add a
 * false column or a second line.
 */
#include "http/AccessLog.h"

#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <string>

void CAccessLog::AppendSafe(std::string& line, std::string_view text, size_t max)
{
    // The dash keeps the columns in place: an empty state would otherwise move the status into its
    // position.
    if (text.empty()) {
        line += '-';
        return;
    }
    for (size_t i = 0; i < text.size() && i < max; ++i) {
        char c = text[i];
        line += c > 0x20 && c < 0x7F ? c : '?';
    }
}

void CAccessLog::Write(std::string_view clientAddress, std::string_view command,
                       std::string_view state, int status, double ms, std::string_view reason) const
{
    if (!enabled_) return;
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
    char tail[48];
    std::snprintf(tail, sizeof tail, " %d %.1fms\n", status, ms);
    std::string line = stamp;
    line += ' ';
    AppendSafe(line, clientAddress, 64);
    line += ' ';
    AppendSafe(line, command, 80);
    line += ' ';
    AppendSafe(line, state, 40);
    line += tail;
    if ((status == 500 || status == 503) && !reason.empty()) {
        line += stamp;
        line += " reason: ";
        // Control characters become spaces, so a reason of several lines stays on one; its own
        // spaces do no harm in the last field.
        for (char c : reason.substr(0, 300)) line += c >= 0x20 && c != 0x7F ? c : ' ';
        line += '\n';
    }
    // One write per request: the lines of concurrent requests stay whole.
    [[maybe_unused]] ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}
