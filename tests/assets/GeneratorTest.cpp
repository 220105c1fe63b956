// The committed resources are exactly what the generator makes: running it into an empty folder
// gives the same files, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Maps each file's path relative to root to its whole content, so trees under different roots
// compare by key. Only files directly inside the five folders are read, and a missing folder adds
// nothing. The attribute is there because the skipping build of the test never calls this.
[[maybe_unused]] std::map<std::string, std::string> Tree(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const char* dir : {"pictures", "fonts", "sounds", "music", "icons"}) {
        if (!fs::is_directory(root / dir)) continue;
        for (const auto& entry : fs::directory_iterator(root / dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[fs::relative(entry.path(), root).string()] =
                std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
    }
    return files;
}

}  // namespace

TEST(AssetGenerator, OutputEqualsTheCommittedResources)
{
#ifndef QUILLO_ASSETGEN_BINARY
    GTEST_SKIP() << "the asset generator is not built (-DQUILLO_ASSETGEN=ON)";
#else
    // Removed even when an assertion ends the test early.
    const testsupport::CTempDir folder;
    const fs::path out = folder.Path();
    // Single quotes keep a path with spaces as one shell word; only standard output is discarded,
    // so error messages still show.
    const std::string command = std::string("'") + QUILLO_ASSETGEN_BINARY + "' '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    const auto generated = Tree(out);
    const auto committed = Tree(QUILLO_SOURCE_RESOURCES);
    // With an empty map the loop below would pass without comparing anything.
    ASSERT_FALSE(committed.empty());
    for (const auto& [name, bytes] : committed) {
        const auto it = generated.find(name);
        if (it == generated.end()) {
            ADD_FAILURE() << name << " is not generated";
            continue;
        }
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing whole binary files.
        EXPECT_TRUE(it->second == bytes) << name << " differs from the generator's output";
    }
    // The reverse direction catches extra files, which the loop above can't see.
    for (const auto& entry : generated)
        EXPECT_TRUE(committed.count(entry.first)) << entry.first << " is generated but not committed";
#endif
}
