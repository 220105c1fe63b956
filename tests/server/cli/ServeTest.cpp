// What an operator meets: a port already taken, private database files, the database URL and
// PostgreSQL's password kept off the command line.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;

namespace {

int Mode(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

testsupport::ProcessResult Server(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                                  const std::string& input = {})
{
    std::vector<std::string> argv = {QUILLO_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ProcessOptions options;
    options.setEnv = env;
    options.input = input;
    options.unsetEnv = {"QUILLO_SERVER_DB", "PGPASSWORD", "PGPASSFILE"};
    options.timeoutSeconds = 30;
    return testsupport::RunProcess(argv, options);
}

TEST(ServeTest, ASecondServerOnAPortInUseSaysSoAndExits1)
{
    testsupport::CTempDir dir;
    CServerProcess first("sqlite:" + dir.File("a.sqlite"));
    ASSERT_TRUE(first.Started());
    testsupport::ProcessResult second =
        Server({"--db", "sqlite:" + dir.File("b.sqlite"), "serve", "--listen", "127.0.0.1:" + std::to_string(first.Port())});
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find("cannot listen on 127.0.0.1:" + std::to_string(first.Port()) + ": Address already in use"),
              std::string::npos)
        << second.err;
    EXPECT_EQ(first.Stop(), 0);  // the first one kept its port and ends normally
}

TEST(ServeTest, TheDatabaseFilesAreTheOwnersAloneAndItsUrlMayComeFromTheEnvironment)
{
    testsupport::CTempDir dir;
    // The default place: a folder made for the owner alone.
    ASSERT_EQ(Server({"user", "add", "ann"}, {"XDG_DATA_HOME=" + dir.Path(), "HOME=" + dir.Path()}, "pw\n").status, 0);
    const std::string folder = dir.Path() + "/quillo-server";
    EXPECT_EQ(Mode(folder), 0700);
    for (const char* file : {"/server.sqlite", "/server.sqlite-wal", "/server.sqlite-shm"}) {
        if (std::filesystem::exists(folder + file)) {
            EXPECT_EQ(Mode(folder + file), 0600) << file;
        }
    }
    EXPECT_EQ(Mode(folder + "/server.sqlite"), 0600);

    // QUILLO_SERVER_DB names another database, and a running server makes its side files private.
    const std::string url = "sqlite:" + dir.File("env.sqlite");
    ASSERT_EQ(Server({"tour", "add", "--title", "Cup", "--days", "2"}, {"QUILLO_SERVER_DB=" + url}).status, 0);
    EXPECT_EQ(Mode(dir.File("env.sqlite")), 0600);
    CServerProcess server(url);
    ASSERT_TRUE(server.Started());
    for (const char* side : {"env.sqlite-wal", "env.sqlite-shm"}) EXPECT_EQ(Mode(dir.File(side)), 0600) << side;
    EXPECT_EQ(Server({"tour", "list"}, {"QUILLO_SERVER_DB=" + url}).out.find("Cup") != std::string::npos, true);
    EXPECT_EQ(server.Stop(), 0);
}

TEST(ServePostgres, ThePasswordComesFromLibpqsOwnPlacesNotTheCommandLine)
{
    REQUIRE_PG_CLUSTER(cluster);
    const std::string full = cluster->NewDatabase();  // postgresql://quillo:PASSWORD@HOST:PORT/DB
    const size_t colon = full.find(':', std::string("postgresql://").size());
    const size_t at = full.find('@');
    ASSERT_TRUE(colon != std::string::npos && at != std::string::npos);
    const std::string password = full.substr(colon + 1, at - colon - 1);
    const std::string bare = full.substr(0, colon) + full.substr(at);  // no password in it
    const std::string hostPort = full.substr(at + 1, full.rfind('/') - at - 1);

    EXPECT_NE(Server({"--db", bare, "tour", "list"}).status, 0);  // no password anywhere
    EXPECT_EQ(Server({"tour", "list"}, {"QUILLO_SERVER_DB=" + bare, "PGPASSWORD=" + password}).status, 0);
    testsupport::CTempDir dir;
    const std::string passFile = dir.File("pgpass");
    testsupport::WriteTextFile(passFile, hostPort + ":*:quillo:" + password + "\n");
    chmod(passFile.c_str(), 0600);
    testsupport::ProcessResult viaFile = Server({"--db", bare, "tour", "list"}, {"PGPASSFILE=" + passFile});
    EXPECT_EQ(viaFile.status, 0) << viaFile.err;
    EXPECT_EQ(viaFile.err.find(password), std::string::npos);
}

}  // namespace
