/*
 * Checks that a whole-file write either stores exactly the given bytes or fails with a reason that
 * names the path. The failures are a missing folder, a full device and a size limit reached
 * part-way, the last one set up in a forked child.
 */
#include "platform/sys/WholeFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "support/Process.h"

using platform::WriteWholeFile;

TEST(WholeFile, WritesEverythingAndReplacesWhatWasThere)
{
    testsupport::CTempDir dir;
    const std::string path = dir.File("f.txt");
    testsupport::WriteTextFile(path, "an older and longer text");
    std::string reason;
    ASSERT_TRUE(WriteWholeFile(path, "new", 3, reason)) << reason;
    EXPECT_EQ(testsupport::ReadTextFile(path), "new");
    // Zero bytes is a valid write: it empties the file.
    ASSERT_TRUE(WriteWholeFile(path, "", 0, reason)) << reason;
    EXPECT_EQ(testsupport::ReadTextFile(path), "");
}

TEST(WholeFile, FailuresSaySoAndLeaveNoPartialFile)
{
    testsupport::CTempDir dir;
    std::string reason;
    EXPECT_FALSE(WriteWholeFile(dir.File("missing/f.txt"), "x", 1, reason));
    EXPECT_NE(reason.find("missing/f.txt"), std::string::npos) << reason;

    // A device that is always full is reported and, not being a file of ours, left in place.
    reason.clear();
    EXPECT_FALSE(WriteWholeFile("/dev/full", "x", 1, reason));
    EXPECT_NE(reason.find("/dev/full"), std::string::npos) << reason;
    // Cleaning up after a failure must not remove the device node, so it has to be a character
    // device still.
    struct stat info {};
    ASSERT_EQ(stat("/dev/full", &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // A disk that fills up part-way: files may not grow past 1000 bytes in the child.
    const std::string path = dir.File("big.bin");
    // The size limit holds for a whole process, so a child takes it and the test program stays
    // unlimited.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // By default this signal kills the process; ignored, it lets the write fail with an error
        // instead.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        const std::string data(5000, 'x');
        std::string why;
        // _exit skips the exit handlers and buffers inherited from the parent. The status is 0
        // when the write failed as expected.
        _exit(WriteWholeFile(path, data.data(), data.size(), why) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the short write was taken for a success";
    EXPECT_FALSE(std::filesystem::exists(path)) << "a truncated file was left behind";
}
