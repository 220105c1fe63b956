#pragma once
// Saying that a resource could not be loaded: one line on stderr naming the file and the reason,
// once per file for the whole run (a picture released and loaded again is not said twice).
// Any thread.
#include <string>

namespace platform {

void ReportResourceFailure(const std::string& path, const std::string& reason);

}  // namespace platform
