#pragma once
// Writing a file that is either complete or not there: a write, or the close, that fails (a full
// disk, /dev/full) answers false with a reason and removes what was written, so no truncated file
// is mistaken for a good one. A path that names something other than a regular file (a device, a
// pipe) is written as it is and never removed.
#include <cstddef>
#include <string>

namespace platform {

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string& reason);

}  // namespace platform
