#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

CTempDir::CTempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quillo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        // Nothing a test could go on with; also used by the benchmarks, which have no test to fail.
        std::fprintf(stderr, "cannot make a temporary folder from %s\n", pattern.c_str());
        std::abort();
    }
    path_ = pattern;
}

CTempDir::~CTempDir()
{
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

}  // namespace testsupport
