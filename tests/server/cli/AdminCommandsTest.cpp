// Every administration command, run as the real program against each engine: a table of steps
// per command group, each with its exit status and a piece of what it must print.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <thread>

#include "auth/PasswordHash.h"
#include "server/support/EngineFixture.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;

namespace {

// Central European time without the zone database: +01:00 in January, +02:00 in July.
constexpr char kZone[] = "TZ=CET-1CEST,M3.5.0,M10.5.0/3";

struct Step {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;  // a piece standard output must hold ("" : anything)
    std::string err;  // a piece standard error must hold
};

class AdminCommandsTest : public CEngineFixture {
protected:
    testsupport::ProcessResult Admin(std::vector<std::string> args, const std::string& input = {})
    {
        args.insert(args.begin(), {QUILLO_SERVER_BINARY, "--db", Url()});
        testsupport::ProcessOptions options;
        options.input = input;
        options.setEnv = {kZone};
        return testsupport::RunProcess(args, options);
    }

    void RunSteps(const std::vector<Step>& steps)
    {
        for (const Step& step : steps) {
            testsupport::ProcessResult r = Admin(step.args, step.input);
            const std::string what = testing::PrintToString(step.args);
            EXPECT_EQ(r.status, step.status) << what << "\n" << r.out << r.err;
            EXPECT_NE(r.out.find(step.out), std::string::npos) << what << " printed\n" << r.out;
            EXPECT_NE(r.err.find(step.err), std::string::npos) << what << " said\n" << r.err;
            if (step.status != 0) {
                EXPECT_FALSE(r.err.empty()) << what << " failed without a word";
            }
        }
    }

    void AddResult(int64_t tour, int64_t user, uint32_t score, double days)
    {
        auto txn = Db().Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->SaveBestResult({tour, user, score, days, "A10/"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    int64_t Now() const { return static_cast<int64_t>(std::time(nullptr)); }
};

TEST_P(AdminCommandsTest, Tournaments)
{
    RunSteps({
        {{"tour", "add", "--title", "Winter & Cup", "--start", "2027-01-15T18:00", "--days", "30"}, "", 0, "1\n", ""},
        {{"tour", "add", "--title", "Zulu", "--start", "2027-07-15T18:00Z", "--days", "2", "--size", "5"}, "", 0, "2\n", ""},
        {{"tour", "add", "--title", "Epoch", "--start", "1700000000", "--days", "3"}, "", 0, "3\n", ""},
        {{"tour", "add", "--title", "Running", "--start", "now", "--days", "3"}, "", 0, "4\n", ""},
        {{"tour", "add", "--title", "Offset", "--start", "2027-01-15 18:00-0500", "--days", "1"}, "", 0, "5\n", ""},
        {{"tour", "add", "--title", "T", "--start", "2027-02-30", "--days", "3"}, "", 2, "", "--start wants"},
        {{"tour", "add", "--title", "T", "--start", "soon", "--days", "3"}, "", 2, "", "not soon"},
        {{"tour", "add", "--title", "T", "--start", "2027-01-15T25:00", "--days", "3"}, "", 2, "", "--start"},
        {{"tour", "add", "--title", "Cup #1", "--days", "3"}, "", 2, "", "the title holds #"},
        {{"tour", "add", "--title", "T", "--days", "0"}, "", 2, "", "days"},
        // Local time in, local time out; a zone given is converted.
        {{"tour", "list"}, "", 0, "ID  TITLE         START             END               STATE", ""},
        {{"tour", "list"}, "", 0, "Winter & Cup  2027-01-15 18:00  2027-02-14 18:00  upcoming", ""},
        {{"tour", "list"}, "", 0, "Zulu          2027-07-15 20:00  2027-07-17 20:00  upcoming", ""},
        {{"tour", "list"}, "", 0, "Epoch         2023-11-14 23:13  2023-11-17 23:13  over", ""},
        {{"tour", "list"}, "", 0, "Offset        2027-01-16 00:00", ""},
        {{"tour", "end", "4"}, "", 0, "tournament 4 ended", ""},
        {{"tour", "end", "4"}, "", 1, "", "tournament 4 is over already"},
        {{"tour", "end", "1"}, "", 1, "", "tournament 1 has not begun"},
        {{"tour", "end", "99"}, "", 1, "", "no tournament 99"},
        {{"tour", "end", "x"}, "", 2, "", "ID"},
        {{"tour", "remove", "3"}, "", 0, "removed tournament 3 and 0 results", ""},
        {{"tour", "remove", "3"}, "", 1, "", "no tournament 3"},
    });
    testsupport::ProcessResult r = Admin({"tour", "list", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json list = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(list.is_array()) << r.out;
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0]["title"], "Winter & Cup");
    EXPECT_EQ(list[0]["start"], "2027-01-15T18:00:00+01:00");
    EXPECT_EQ(list[0]["end"], "2027-02-14T18:00:00+01:00");
    EXPECT_EQ(list[0]["state"], "upcoming");
    EXPECT_EQ(list[1]["start"], "2027-07-15T20:00:00+02:00");
    EXPECT_EQ(list[1]["size"], 5);
    EXPECT_EQ(list[2]["id"], 4);
    EXPECT_EQ(list[2]["state"], "over");  // ended by hand
    EXPECT_EQ(list[3]["start"], "2027-01-16T00:00:00+01:00");
}

TEST_P(AdminCommandsTest, Users)
{
    int64_t tour = AddTour("Cup", Now() - 3600, 3);
    RunSteps({
        {{"user", "add", "ann", "--alias", "Ann"}, "first pw\n", 0, "", ""},
        {{"user", "add", "ann"}, "pw\n", 1, "", "user ann exists already"},
        {{"user", "add", "bob", "--alias", "Ann"}, "pw\n", 1, "", "the alias Ann is taken by user ann"},
        {{"user", "add", "bob", "--alias", "An alias that is far too long, really"}, "pw\n", 2, "",
         "the alias is 37 bytes long, more than 32"},
        {{"user", "add", "bob", "--alias", "100%"}, "pw\n", 2, "", "the alias holds %"},
        {{"user", "add", "bob", "--alias", "Bob"}, "", 2, "", "give the password"},
        {{"user", "add", ""}, "pw\n", 2, "", "the user name is empty"},
        {{"user", "add", "bob", "--alias", "Bob"}, "pw\n", 0, "", ""},
        {{"user", "alias", "bob", "Бoб & \"Q\""}, "", 0, "", ""},
        {{"user", "alias", "bob", "Ann"}, "", 1, "", "taken by user ann"},
        {{"user", "alias", "ann", "Ann"}, "", 0, "", ""},  // one's own alias again
        {{"user", "alias", "bob", "my STATE"}, "", 2, "", "the alias holds the word STATE"},
        {{"user", "alias", "nobody", "X"}, "", 1, "", "no user nobody"},
        {{"user", "passwd", "ann"}, "second pw\n", 0, "", ""},
        {{"user", "passwd", "ann"}, "", 2, "", "give the password"},
        {{"user", "passwd", "nobody"}, "pw\n", 1, "", "no user nobody"},
        {{"user", "lock", "bob"}, "", 0, "", ""},
        {{"user", "lock", "nobody"}, "", 1, "", "no user nobody"},
        {{"user", "unlock", "nobody"}, "", 1, "", "no user nobody"},
        {{"user", "list"}, "", 0, "NAME  ALIAS      LOCKED  RESULTS\nann   Ann        no            0\n"
                                  "bob   Бoб & \"Q\"  yes           0\n", ""},
    });
    UserRow ann, bob;
    {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        ASSERT_TRUE(txn);
        ASSERT_EQ(txn->FindUser("ann", ann), DbStatus::Ok);
        ASSERT_EQ(txn->FindUser("bob", bob), DbStatus::Ok);
    }
    EXPECT_TRUE(CPasswordHash::Verify(ann.passHash, "second pw"));
    EXPECT_FALSE(CPasswordHash::Verify(ann.passHash, "first pw"));
    AddResult(tour, ann.id, 500, 0.01);
    AddResult(tour, bob.id, 700, 0.02);
    RunSteps({
        {{"user", "list", "--json"}, "", 0, "\"name\": \"bob\",\n    \"alias\": \"Бoб & \\\"Q\\\"\",\n    \"locked\": true,\n    \"results\": 1", ""},
        {{"user", "remove", "bob"}, "", 0, "removed user bob and 1 result\n", ""},
        {{"user", "remove", "bob"}, "", 1, "", "no user bob"},
        {{"table", std::to_string(tour)}, "", 0, "   1  Ann      500", ""},
    });
    EXPECT_EQ(Admin({"user", "list"}).out.find("bob"), std::string::npos);
}

TEST_P(AdminCommandsTest, Table)
{
    // Begun 2027-01-15 18:00 local time, so results have known dates.
    int64_t tour = AddTour("Cup", 1800000000 - 1800000000 % 86400 + 17 * 3600, 30);
    int64_t ids[4];
    const char* aliases[] = {"Ann", "Zoë", "Bob", "Carl"};
    for (int i = 0; i < 4; ++i) ids[i] = AddUser("u" + std::to_string(i), "pw", aliases[i]);
    AddResult(tour, ids[0], 900, 1.5);
    AddResult(tour, ids[1], 700, 0.25);
    AddResult(tour, ids[2], 700, 0.5);
    AddResult(tour, ids[3], 100, 2.0);
    const std::string id = std::to_string(tour);
    RunSteps({
        {{"table", id}, "", 0,
         "RANK  ALIAS  SCORE  DATE\n"
         "   1  Ann      900  2027-01-17 06:00\n"
         "   2  Zoë      700  2027-01-16 00:00\n"
         "   2  Bob      700  2027-01-16 06:00\n"
         "   4  Carl     100  2027-01-17 18:00\n", ""},
        {{"table", "99"}, "", 1, "", "no tournament 99"},
        {{"table", "abc"}, "", 2, "", "ID"},
    });
    testsupport::ProcessResult r = Admin({"table", id, "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    nlohmann::json t = nlohmann::json::parse(r.out, nullptr, false);
    ASSERT_TRUE(t.is_object()) << r.out;
    EXPECT_EQ(t["total"], 4);
    EXPECT_EQ(t["tournament"]["leader"]["alias"], "Ann");
    ASSERT_EQ(t["rows"].size(), 4u);
    EXPECT_EQ(t["rows"][2], nlohmann::json({{"rank", 2}, {"alias", "Bob"}, {"score", 700},
                                            {"time", "2027-01-16T06:00:00+01:00"}}));
}

TEST(AdminDatabaseUrlTest, ErrorsNameWhatFailed)
{
    testsupport::CTempDir dir;
    auto run = [](const std::string& url) {
        return RunAdmin({"--db", url, "tour", "list"});
    };
    AdminResult missing = run("sqlite:/nonexistent-folder/server.sqlite");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("/nonexistent-folder/server.sqlite"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("there is no folder /nonexistent-folder"), std::string::npos) << missing.err;
    testsupport::WriteTextFile(dir.File("junk.sqlite"), std::string(8192, 'x'));
    AdminResult junk = run("sqlite:" + dir.File("junk.sqlite"));
    EXPECT_EQ(junk.status, 1);
    EXPECT_NE(junk.err.find(dir.File("junk.sqlite")), std::string::npos) << junk.err;
    AdminResult unknown = run("mysql://root:hunter2@db/x");
    EXPECT_EQ(unknown.status, 1);
    EXPECT_NE(unknown.err.find("unknown database URL mysql://root:***@db/x"), std::string::npos) << unknown.err;
    AdminResult refused = run("postgres://quillo:hunter2@127.0.0.1:1/x");
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("cannot connect to PostgreSQL at postgres://quillo:***@127.0.0.1:1/x"),
              std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find("hunter2"), std::string::npos) << refused.err;
}

TEST(ServeListenTest, MalformedAddressesAreUsageErrors)
{
    testsupport::CTempDir dir;
    for (const char* listen : {"8080", ":8080", "[::1]8080", "[::1:8080", "[]:8080", "host:", "host:65536", "host:80x"}) {
        AdminResult r = RunAdmin({"--db", "sqlite:" + dir.File("s.sqlite"), "serve", "--listen", listen});
        EXPECT_EQ(r.status, 2) << listen;
        EXPECT_NE(r.err.find("--listen wants HOST:PORT or [IPv6]:PORT"), std::string::npos) << listen << r.err;
    }
}

TEST(AdminPostgresUrlTest, EveryFormLibpqTakes)
{
    REQUIRE_PG_CLUSTER(cluster);
    // postgresql://USER:PASSWORD@HOST:PORT/DB
    const std::string url = cluster->NewDatabase();
    const std::string rest = url.substr(std::string("postgresql://").size());
    const size_t colon = rest.find(':'), at = rest.find('@'), port = rest.find(':', at), slash = rest.find('/', at);
    const std::string user = rest.substr(0, colon), password = rest.substr(colon + 1, at - colon - 1);
    const std::string host = rest.substr(at + 1, port - at - 1), portText = rest.substr(port + 1, slash - port - 1);
    const std::string db = rest.substr(slash + 1);
    for (const std::string& form :
         {"postgres://" + rest, "postgresql://" + user + "@" + host + ":" + portText + "/" + db + "?password=" + password,
          "postgres://" + host + ":" + portText + "/" + db + "?user=" + user + "&password=" + password + "&connect_timeout=5"}) {
        AdminResult r = RunAdmin({"--db", form, "tour", "list"});
        EXPECT_EQ(r.status, 0) << form << "\n" << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, AdminCommandsTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace

namespace {

// quillo-server on a terminal of its own: what it wrote there, and its exit status.
struct TerminalRun {
    std::string screen;
    int status = -1;
};

// Reads from the terminal until `marker` shows or 20 s pass.
bool ReadUntil(int fd, const std::string& marker, std::string& screen)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (screen.find(marker) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        screen.append(buf, static_cast<size_t>(n));
    }
    return true;
}

TerminalRun TypeAtPrompts(const std::vector<std::string>& args, const std::vector<std::string>& lines)
{
    TerminalRun run;
    std::vector<std::string> argv = {QUILLO_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid == 0) {
        execv(raw[0], raw.data());
        _exit(127);
    }
    if (pid < 0) return run;
    const char* prompts[] = {"Password: ", "Password again: "};
    for (size_t i = 0; i < lines.size() && i < 2; ++i) {
        if (!ReadUntil(master, prompts[i], run.screen)) break;
        std::string typed = lines[i] + "\n";
        if (write(master, typed.data(), typed.size()) != static_cast<ssize_t>(typed.size())) break;
    }
    ReadUntil(master, "\x04never", run.screen);  // to the end of its output
    for (int waited = 0; waited < 2000; ++waited) {
        int raw_status = 0;
        if (waitpid(pid, &raw_status, WNOHANG) == pid) {
            run.status = WIFEXITED(raw_status) ? WEXITSTATUS(raw_status) : 128 + WTERMSIG(raw_status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (run.status < 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    close(master);
    return run;
}

TEST(AdminPasswordPromptTest, ATerminalIsAskedTwiceWithoutEcho)
{
    testsupport::CTempDir dir;
    const std::string db = "sqlite:" + dir.File("server.sqlite");
    TerminalRun added = TypeAtPrompts({"--db", db, "user", "add", "ann", "--alias", "Ann"}, {"s3cret word", "s3cret word"});
    EXPECT_EQ(added.status, 0) << added.screen;
    EXPECT_NE(added.screen.find("Password again: "), std::string::npos) << added.screen;
    EXPECT_EQ(added.screen.find("s3cret"), std::string::npos) << "echoed: " << added.screen;

    TerminalRun differ = TypeAtPrompts({"--db", db, "user", "passwd", "ann"}, {"one", "two"});
    EXPECT_EQ(differ.status, 2) << differ.screen;
    EXPECT_NE(differ.screen.find("the two passwords differ"), std::string::npos) << differ.screen;
    EXPECT_EQ(differ.screen.find("one"), std::string::npos) << differ.screen;
}

}  // namespace
