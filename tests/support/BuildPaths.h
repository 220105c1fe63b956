#pragma once

// Where the programs under test and the trees they were built from are. The paths are compiled
// into one file of the build tree, and CMake includes this header in every test file, so that
// the other test files compile to the same objects in any copy of the source tree: the compiler
// cache then serves the source tarball's own build of the tests from this one's.

namespace testsupport {
extern const char* const kBuiltGame;
extern const char* const kBuildDir;
extern const char* const kSourceDir;
extern const char* const kSourceResources;
extern const char* const kCMake;
}  // namespace testsupport

#define QUILLO_BINARY (::testsupport::kBuiltGame)
#define QUILLO_BUILD_DIR (::testsupport::kBuildDir)
#define QUILLO_SOURCE_DIR (::testsupport::kSourceDir)
#define QUILLO_SOURCE_RESOURCES (::testsupport::kSourceResources)
#define QUILLO_CMAKE (::testsupport::kCMake)
