// The built game given inputs without bounds or without meaning: they are refused with one line
// that says which, and a file-size limit makes writes fail as on a full disk instead of killing
// the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;

namespace {

testsupport::ProcessOptions GameEnvironment(const CTempDir& dir)
{
    testsupport::ProcessOptions o;
    o.setEnv = {"HOME=" + dir.File("home"), "XDG_DATA_HOME=" + dir.File("home"), "SDL_AUDIODRIVER=dummy"};
    return o;
}

int Count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// The game under a file-size limit. Its standard error goes through a pipe, which the limit
// does not cover; the game's status is passed on.
ProcessResult RunUnderFileSizeLimit(const CTempDir& dir, const std::string& limit, const std::string& store,
                                    const std::string& script)
{
    testsupport::WriteTextFile(dir.File("script.txt"), script);
    const std::vector<std::string> argv = {
        "bash", "-c", "prlimit --fsize=" + limit + " -- \"$@\" 2>&1 | cat >&2; exit ${PIPESTATUS[0]}", "bash",
        QUILLO_BINARY, "--headless", "--store", store, "--script", dir.File("script.txt")};
    return testsupport::RunProcess(argv, GameEnvironment(dir));
}

// Into the options screen, two switches flipped, and out again: one stored transaction.
std::string OptionsRounds(int rounds)
{
    std::string script = "until-screen 1 5000\n";
    for (int i = 0; i < rounds; ++i)
        script += "tap 162 144\nuntil-screen 5 1000\nwait 100\ntap 240 101\nwait 50\ntap 205 168\nwait 50\n"
                  "tap 28 47\nuntil-screen 1 1000\nwait 100\n";
    return script + "quit\n";
}

}  // namespace

TEST(BoundedInputs, CommandLinesWithoutBoundsOrMeaningAreRefused)
{
    struct Case {
        const char* what;
        std::vector<std::string> args;  // "SCRIPT" is the script file, "DIR" the test's folder
        std::string script;
        int status;
        const char* said;
    };
    const std::string longLine(64 * 1024 + 1, 'x');
    const std::string fullLine = "#" + std::string(64 * 1024 - 1, 'x');
    const std::vector<Case> cases = {
        {"an empty store path", {"--store", ""}, "", 2, "quillo: --store: needs a path (see --help)\n"},
        {"an empty resource folder path", {"--resources", ""}, "", 2,
         "quillo: --resources: needs a path (see --help)\n"},
        {"an empty script path", {"--headless", "--script", ""}, "", 2, "quillo: --script: needs a path (see --help)\n"},
        {"a folder as the script", {"--headless", "--script", "DIR"}, "", 2, "quillo: the script DIR is a folder\n"},
        {"a device without line ends", {"--headless", "--script", "/dev/zero"}, "", 2,
         "quillo: /dev/zero, line 1: the line is longer than 65536 bytes\n"},
        {"a line past the cap", {"--headless", "--script", "SCRIPT"}, "wait 10\n# fine\n" + longLine + "\nquit\n", 2,
         "quillo: SCRIPT, line 3: the line is longer than 65536 bytes\n"},
        {"a line at the cap", {"--headless", "--script", "SCRIPT"}, fullLine + "\nwait 10\nquit\n", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        const std::string script = dir.File("script.txt");
        testsupport::WriteTextFile(script, c.script);
        std::vector<std::string> argv = {QUILLO_BINARY, "--store", dir.File("registry.sqlite")};
        for (const std::string& arg : c.args) argv.push_back(arg == "SCRIPT" ? script : arg == "DIR" ? dir.Path() : arg);
        const ProcessResult r = testsupport::RunProcess(argv, GameEnvironment(dir));
        std::string said = c.said;
        for (const auto& [name, value] : {std::pair<std::string, std::string>{"SCRIPT", script}, {"DIR", dir.Path()}})
            if (const size_t at = said.find(name); at != std::string::npos) said.replace(at, name.size(), value);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, said);
    }
}

TEST(BoundedInputs, AFileSizeLimitFailsWritesInsteadOfKillingTheGame)
{
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer's runtime writes a file of its own before main() can ignore the signal.
    GTEST_SKIP() << "the ThreadSanitizer runtime cannot start under a file-size limit";
#endif
    {
        SCOPED_TRACE("a new store where no file may grow");
        CTempDir dir;
        const std::string store = dir.File("data/registry.sqlite");
        const ProcessResult r = RunUnderFileSizeLimit(dir, "0", store, OptionsRounds(1));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Count(r.err, "quillo: Cannot use the store " + store + ": it cannot be written"), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.File("data")));
    }
    {
        SCOPED_TRACE("a store whose log reaches the limit during play");
        CTempDir dir;
        const std::string store = dir.File("registry.sqlite");
        ASSERT_EQ(testsupport::RunProcess({QUILLO_BINARY, "--headless", "--store", store, "--script", "/dev/null"},
                                          GameEnvironment(dir)).status, 0);
        // The shared memory beside the store takes 32 KiB; its log gets no more than that.
        const ProcessResult r = RunUnderFileSizeLimit(dir, "32768", store, OptionsRounds(10));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Count(r.err, "quillo: cannot save to the store " + store + " ("), 1) << r.err;
        EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
    }
}
