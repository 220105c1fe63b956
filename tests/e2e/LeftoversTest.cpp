// What a run of the built game leaves beside its store: the store where one was kept, and
// nothing else once the game has ended cleanly (no lock file, no journals, no empty store when
// the disk is full, nothing next to another program's database).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "support/Process.h"

using testsupport::CTempDir;
using testsupport::ProcessResult;

namespace {

std::set<std::string> Listing(const std::string& dir)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        names.insert(std::filesystem::relative(entry.path(), dir).string());
    return names;
}

void MakeForeignDatabase(const std::string& path)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, "CREATE TABLE people (name TEXT);", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
}

// The game to the main menu and out by its exit, with the store at data/registry.sqlite. With
// fullDisk no file may grow past 0 bytes; the game's output then goes through a pipe, which the
// limit does not cover, and its status comes last as "status N".
ProcessResult PlayToMenuAndExit(const CTempDir& dir, bool fullDisk)
{
    testsupport::WriteTextFile(dir.File("script.txt"), "until-screen 1 5000\ntap 160 214\nwait 2000\n");
    testsupport::ProcessOptions o;
    o.setEnv = {"HOME=" + dir.File("home"), "XDG_DATA_HOME=" + dir.File("home")};
    // Nobody listens, so the run opens no audio device.
    o.unsetEnv.push_back("SDL_AUDIODRIVER");
    const std::vector<std::string> game = {QUILLO_BINARY, "--headless", "--store", dir.File("data/registry.sqlite"),
                                           "--script", dir.File("script.txt")};
    if (!fullDisk) return testsupport::RunProcess(game, o);
    // Over the limit a process gets SIGXFSZ; ignored, the write fails instead, as on a full disk.
    std::vector<std::string> argv = {"sh", "-c",
                                     "trap '' XFSZ; (ulimit -f 0; \"$@\"; echo \"status $?\") 2>&1 | cat >&2",
                                     "sh"};
    argv.insert(argv.end(), game.begin(), game.end());
    ProcessResult r = testsupport::RunProcess(argv, o);
    const size_t at = r.err.rfind("status ");
    r.status = at == std::string::npos ? -1 : std::stoi(r.err.substr(at + 7));
    return r;
}

}  // namespace

TEST(Leftovers, ACleanExitLeavesOnlyWhatWasStored)
{
    struct Case {
        const char* what;
        bool foreign;    // data/registry.sqlite is another program's database
        bool fullDisk;
        std::set<std::string> after;
    };
    const std::vector<Case> cases = {
        {"a new store", false, false, {"script.txt", "data", "data/registry.sqlite"}},
        {"another program's database", true, false, {"script.txt", "data", "data/registry.sqlite"}},
        {"a full disk", false, true, {"script.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CTempDir dir;
        if (c.foreign) {
            std::filesystem::create_directory(dir.File("data"));
            MakeForeignDatabase(dir.File("data/registry.sqlite"));
        }
        const std::string before = c.foreign ? testsupport::ReadTextFile(dir.File("data/registry.sqlite")) : "";
        const ProcessResult r = PlayToMenuAndExit(dir, c.fullDisk);
        EXPECT_EQ(r.status, 0) << r.err;
        const bool inMemory = c.foreign || c.fullDisk;
        EXPECT_EQ(r.err.find("Cannot use the store") != std::string::npos, inMemory) << r.err;
        EXPECT_EQ(Listing(dir.Path()), c.after);
        if (c.foreign) {
            EXPECT_EQ(testsupport::ReadTextFile(dir.File("data/registry.sqlite")), before);
        }
    }
}
