// The administration subcommands, run as the real program on a SQLite file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <thread>

#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;

namespace {

class ServerCliTest : public testing::Test {
protected:
    AdminResult Admin(std::vector<std::string> args, const std::string& input = {})
    {
        args.insert(args.begin(), {"--db", db});
        return RunAdmin(args, input);
    }

    testsupport::CTempDir dir;
    std::string db = "sqlite:" + dir.File("server.sqlite");
};

TEST_F(ServerCliTest, TextsTheGameCannotReadAreRefused)
{
    const char* bad[] = {"Cup #1", "<b>", "100%", "STATE", "my ALIAS", "tab\there", "\xff\xfe"};
    for (const char* text : bad) {
        EXPECT_EQ(Admin({"tour", "add", "--title", text, "--days", "3"}).status, 2) << text;
        EXPECT_EQ(Admin({"user", "add", "u", "--alias", text}, "pw\n").status, 2) << text;
    }
    EXPECT_EQ(Admin({"tour", "list"}).out, "ID  TITLE  START  END  STATE  PLAYERS  SEED  SIZE\n");
    EXPECT_EQ(Admin({"user", "lock", "u"}).status, 1);  // never stored
}

TEST_F(ServerCliTest, BadArgumentsAreUsageErrors)
{
    EXPECT_NE(Admin({"tour", "add", "--title", "T", "--days", "0"}).status, 0);
    EXPECT_NE(Admin({"tour", "add", "--title", "T", "--days", "3", "--start", "soon"}).status, 0);
    EXPECT_NE(Admin({"tour", "add", "--title", "T", "--days", "3", "--seed", "-4"}).status, 0);
    EXPECT_NE(Admin({"user", "add", "bob", "--password", "x"}, "pw\n").status, 0);  // never on the command line
    EXPECT_NE(Admin({"frobnicate"}).status, 0);
    EXPECT_NE(Admin({"table", "abc"}).status, 0);
    EXPECT_EQ(Admin({"table", "7"}).status, 1);  // no such tournament
    EXPECT_NE(RunAdmin({"--db", "mysql://x", "tour", "list"}).status, 0);
}

TEST_F(ServerCliTest, HelpOnEverySubcommand)
{
    const std::vector<std::vector<std::string>> commands = {
        {}, {"serve"}, {"user"}, {"user", "add"}, {"user", "passwd"}, {"user", "alias"},
        {"user", "lock"}, {"user", "unlock"}, {"user", "remove"}, {"user", "list"},
        {"tour"}, {"tour", "add"}, {"tour", "list"}, {"tour", "end"}, {"tour", "remove"}, {"table"}};
    for (std::vector<std::string> c : commands) {
        c.push_back("--help");
        AdminResult r = RunAdmin(c);
        EXPECT_EQ(r.status, 0) << testing::PrintToString(c);
        EXPECT_NE(r.out.find("Usage:"), std::string::npos) << testing::PrintToString(c);
    }
}

TEST_F(ServerCliTest, UsersTakeTheirPasswordFromStandardInputAndLockWithinASecond)
{
    EXPECT_EQ(Admin({"user", "add", "alice", "--alias", "Alice"}, "").status, 2);  // no password
    ASSERT_EQ(Admin({"user", "add", "alice", "--alias", "Alice"}, "s3cret pass\n").status, 0);
    AdminResult again = Admin({"user", "add", "alice"}, "other\n");
    EXPECT_EQ(again.status, 1);
    EXPECT_NE(again.err.find("exists"), std::string::npos);
    ASSERT_EQ(Admin({"tour", "add", "--title", "Cup", "--days", "3"}).status, 0);

    CServerProcess server(db);
    ASSERT_TRUE(server.Started());
    httplib::Client c("127.0.0.1", server.Port());
    auto list = [&] {
        auto r = c.Post("/kevor/kvGamePort.jsp", "login=alice&pass=s3cret+pass&cmd=getTourList&productid=16",
                        "application/x-www-form-urlencoded");
        return r ? r->body : std::string("<no answer>");
    };
    // The remembered login does not outlive the lock: the server reads the user's row again
    // once it is a second old.
    auto within = [&](const std::string& expected) {
        std::string got;
        for (int i = 0; i < 30 && got.find(expected) == std::string::npos; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            got = list();
        }
        return got;
    };
    EXPECT_NE(list().find("STATE=OK%ALIAS=Alice%"), std::string::npos);
    ASSERT_EQ(Admin({"user", "lock", "alice"}).status, 0);
    EXPECT_EQ(within("STATE=USER_LOCKED%"), "STATE=USER_LOCKED%");
    ASSERT_EQ(Admin({"user", "unlock", "alice"}).status, 0);
    EXPECT_NE(within("STATE=OK%").find("STATE=OK%"), std::string::npos);
    EXPECT_EQ(Admin({"user", "lock", "nobody"}).status, 1);
}

}  // namespace
