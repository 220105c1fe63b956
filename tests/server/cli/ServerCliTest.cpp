// The administration subcommands, run as the real program on a SQLite file.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <iterator>
#include <sstream>
#include <thread>

#include "server/support/ServerProcess.h"
#include "store/Database.h"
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

TEST_F(ServerCliTest, ResultsAreListedAndOneIsRemovedWithWhatItWas)
{
    ASSERT_EQ(Admin({"user", "add", "ann", "--alias", "Annie"}, "pw1\n").status, 0);
    ASSERT_EQ(Admin({"user", "add", "cy", "--alias", "Cy"}, "pw2\n").status, 0);
    ASSERT_EQ(Admin({"tour", "add", "--title", "Cup", "--days", "3", "--seed", "1"}).out, "1\n");
    ASSERT_EQ(Admin({"tour", "add", "--title", "Open", "--days", "3", "--unverified"}).out, "2\n");
    {
        std::string error;
        std::unique_ptr<CDatabase> store = OpenDatabase(db, error);
        ASSERT_TRUE(store) << error;
        auto txn = store->Begin(CDatabase::Mode::Write);
        UserRow ann, cy;
        TourRow cup, open;
        ASSERT_EQ(txn->FindUser("ann", ann), DbStatus::Ok);
        ASSERT_EQ(txn->FindUser("cy", cy), DbStatus::Ok);
        ASSERT_EQ(txn->FindTour(1, cup), DbStatus::Ok);
        ASSERT_EQ(txn->FindTour(2, open), DbStatus::Ok);
        EXPECT_TRUE(cup.verified);
        EXPECT_FALSE(open.verified);
        ASSERT_EQ(txn->SaveBestResult({1, ann.id, 2430, 0.5, "A10/A61/A55C/"}), DbStatus::Ok);
        ASSERT_EQ(txn->SaveBestResult({1, cy.id, 4320, 1.25, "A10/A62/"}), DbStatus::Ok);
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }

    // Rows as words: rank, name, alias, score, date, time, log bytes (the header first).
    auto rows = [&](const std::string& text) {
        std::vector<std::vector<std::string>> out;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            out.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
        }
        return out;
    };
    using Row = std::vector<std::string>;
    auto withoutDate = [](Row row) {
        if (row.size() == 7) row.erase(row.begin() + 4, row.begin() + 6);
        return row;
    };
    AdminResult list = Admin({"result", "list", "1"});
    ASSERT_EQ(list.status, 0) << list.err;
    auto listed = rows(list.out);
    ASSERT_EQ(listed.size(), 3u) << list.out;
    EXPECT_EQ(listed[0], (Row{"RANK", "NAME", "ALIAS", "SCORE", "DATE", "LOG"}));
    EXPECT_EQ(withoutDate(listed[1]), (Row{"1", "cy", "Cy", "4320", "8"})) << list.out;
    EXPECT_EQ(withoutDate(listed[2]), (Row{"2", "ann", "Annie", "2430", "13"})) << list.out;

    AdminResult removed = Admin({"result", "remove", "1", "cy"});
    ASSERT_EQ(removed.status, 0) << removed.err;
    EXPECT_TRUE(removed.out.starts_with("removed the result of cy in tournament 1: score 4320 of ")) << removed.out;
    EXPECT_NE(removed.out.find(", log of 8 bytes\n"), std::string::npos) << removed.out;
    listed = rows(Admin({"result", "list", "1"}).out);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(withoutDate(listed[1]), (Row{"1", "ann", "Annie", "2430", "13"}));
    EXPECT_EQ(rows(Admin({"table", "1"}).out).size(), 2u) << "the table lost the removed result too";

    struct Failure {
        std::vector<std::string> args;
        int status;  // -1: any failure
        const char* said;
    };
    const Failure failures[] = {
        {{"result", "remove", "1", "cy"}, 1, "cy has no result in tournament 1"},
        {{"result", "remove", "1", "nobody"}, 1, "nobody has no result in tournament 1"},
        {{"result", "remove", "9", "ann"}, 1, "no tournament 9"},
        {{"result", "list", "9"}, 1, "no tournament 9"},
        {{"result", "remove", "1"}, -1, ""},  // usage errors: CLI11's own status
        {{"result"}, -1, ""},
    };
    for (const Failure& f : failures) {
        AdminResult r = Admin(f.args);
        if (f.status < 0) EXPECT_NE(r.status, 0) << f.args.back();
        else EXPECT_EQ(r.status, f.status) << f.args.back();
        EXPECT_NE(r.err.find(f.said), std::string::npos) << r.err;
    }
    EXPECT_EQ(rows(Admin({"result", "list", "2"}).out).size(), 1u) << "the header alone";
}

}  // namespace
