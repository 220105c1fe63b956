// The three game-port commands and every answer they give, on both engines.
#include "http/GamePortHandler.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "server/support/EngineFixture.h"
#include "server/support/GameLogText.h"

using namespace servertest;

namespace {

// The tests run on a frozen clock: tournaments are placed around this second, so ages and day
// counts in the answers are exact. Requests go as form text straight into
// CGamePortHandler::Handle, with no socket between, and the whole answer text is compared. A
// refusal by the game's rules is status 200 with a STATE in the body; a request that cannot be
// read is status 400.
constexpr int64_t kNow = 1'800'000'000;
constexpr int64_t kDay = 86400;

// Joins the text as it stands, without form encoding, so a caller with special characters encodes
// them first. The closing & lets a body builder append its cmd field directly.
std::string Credentials(const std::string& login, const std::string& pass)
{
    return "login=" + login + "&pass=" + pass + "&";
}

std::string ListBody(const std::string& creds) { return creds + "cmd=getTourList&productid=16"; }

std::string TableBody(const std::string& creds, int64_t tour)
{
    return creds + "cmd=getTourTable&tour=" + std::to_string(tour) + "&productid=16";
}

// The score, log and days are independent here, so a test can make one disagree with the others.
// For an accepted game, days must be the log's end, counted in days from the tournament's start.
std::string GameBody(const std::string& creds, int64_t tour, int64_t score, const std::string& log,
                     const std::string& days)
{
    return creds + "cmd=setTourGame&tour=" + std::to_string(tour) + "&score=" +
           std::to_string(score) + "&log=" + log + "&time=" + days + "&productid=16";
}

class GamePortTest : public CEngineFixture {
protected:
    void SetUp() override
    {
        CEngineFixture::SetUp();
        // A skip or fatal failure inside the base SetUp returns only from that function, so it has
        // to be asked for here before the database is used.
        if (IsSkipped() || HasFatalFailure()) return;
        aliceId = AddUser("alice", "secret", "Alice");
        AddUser("bob", "hunter2", "Bob");
        AddUser("locked", "secret", "Locky", true);
        AddUser("noalias", "secret", "");
        // Logs of timings alone: the table and answer cases need no replayed moves.
        tour = AddTour("Winter Cup", kNow - kDay * 3 / 2, 30, 777, 10, false);
        NewHandler();
    }

    // Starts again with an authenticator that remembers no earlier logins, neither the failed ones
    // that lead to throttling nor the verified ones. The accounts and tournaments in the database
    // stay.
    void NewHandler()
    {
        // The old handler was built on *auth, so it goes before the authenticator is replaced.
        handler.reset();
        auth = std::make_unique<CAuthenticator>();
        // The clock is read through this at each call, so a change to now would reach a handler
        // already built.
        handler = std::make_unique<CGamePortHandler>(Db(), *auth, work, [this] { return now; });
    }

    HttpReply Post(const std::string& body, const std::string& from = "10.0.0.1")
    {
        return handler->Handle(body, from);
    }

    // A valid one-level game sent by `login` that ended `endedAfter` s into the tournament.
    HttpReply SendGame(const std::string& creds, int64_t score, int64_t endedAfter)
    {
        // The log starts 60 s before the end and lasts 60 s, so its end agrees with the days sent.
        // For endedAfter 43200 it starts at 43140 and the days are 43200 / 86400 = 0.500000.
        std::string log = OneLevelLog(endedAfter - 60, 60);
        char days[32];
        std::snprintf(days, sizeof days, "%f", double(endedAfter) / kDay);
        return Post(GameBody(creds, tour, score, log, days));
    }

    int64_t now = kNow;
    int64_t aliceId = 0;
    // The tournament SendGame plays in; a test may point it at another one.
    int64_t tour = 0;
    // Declared before auth and handler, so it is destroyed after them: the handler uses the pool
    // and must go first.
    CWorkPool work{4, 64};
    std::unique_ptr<CAuthenticator> auth;
    std::unique_ptr<CGamePortHandler> handler;
};

TEST_P(GamePortTest, TourListNamesTheRunningToursAndTheAlias)
{
    AddTour("Future", kNow + 100, 5);
    // Ran for 2 days from 10 days ago, so it ended 8 days before now and must be missing from the
    // list, as must the one that starts in 100 s.
    AddTour("Over", kNow - 10 * kDay, 2);
    int64_t speed = AddTour("Speed Run", kNow - kDay / 2, 7, 4242);

    HttpReply r = Post(ListBody(Credentials("alice", "secret")));

    EXPECT_EQ(r.status, 200);
    // The fifth field is the start relative to now, in days: begun one and a half days ago gives
    // -1.500000. The last one is the number given to AddTour after the length.
    EXPECT_EQ(r.body, std::to_string(tour) + "# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>" +
                          std::to_string(speed) + "# Speed Run# -# 7.000000# -0.500000# -# 4242 <br>" +
                          "STATE=OK%ALIAS=Alice%");
}

TEST_P(GamePortTest, EveryCommandRefusesBadCredentials)
{
    struct Case {
        const char* login;
        const char* pass;
        const char* state;
    };
    const Case cases[] = {
        {"alice", "wrong", "LOGIN_FAILED"},
        {"nobody", "secret", "LOGIN_FAILED"},
        {"ALICE", "secret", "LOGIN_FAILED"},  // names are exact
        {"locked", "secret", "USER_LOCKED"},
        {"locked", "wrong", "LOGIN_FAILED"},  // the lock is told only to the right password
    };
    for (const Case& c : cases) {
        std::string creds = Credentials(c.login, c.pass);
        for (const std::string& body :
             {ListBody(creds), TableBody(creds, tour), GameBody(creds, tour, 1, OneLevelLog(0, 60), "0.000700")}) {
            NewHandler();  // no throttling across cases
            HttpReply r = Post(body);
            EXPECT_EQ(r.body, std::string("STATE=") + c.state + "%") << body;
            EXPECT_EQ(r.status, 200);
        }
    }
}

TEST_P(GamePortTest, TourListWithoutAliasIsRefused)
{
    EXPECT_EQ(Post(ListBody(Credentials("noalias", "secret"))).body, "STATE=USER_NO_ALIAS%");
}

TEST_P(GamePortTest, SetTourGameAnswers)
{
    int64_t future = AddTour("Future", kNow + 100, 5);
    int64_t over = AddTour("Over", kNow - 10 * kDay, 2);
    const std::string creds = Credentials("alice", "secret");
    const int64_t end = kDay;  // the game ended a day into the tournament
    // Starts at 86400 - 92 = 86308 s and ends at 86400 s, which is the 1.000000 days of the
    // accepted case.
    const std::string good = OneLevelLog(end - 92, 92);
    struct Case {
        const char* what;
        int64_t tour;
        int64_t score;
        std::string log;
        const char* days;
        const char* state;
    };
    // Each refused case differs from the first in a single column, so the answer can be put down
    // to that column.
    const Case cases[] = {
        {"a real game", tour, 2430, good, "1.000000", "OK"},
        {"unknown tournament", 999999, 2430, good, "1.000000", "TOUR_UNAVAILABLE"},
        {"not yet begun", future, 2430, good, "1.000000", "TOUR_UNAVAILABLE"},
        {"over", over, 2430, good, "1.000000", "EXPIRED"},
        {"log not the game's form", tour, 2430, "A1zz/", "1.000000", "GAME_INVALID"},
        {"empty log", tour, 2430, "", "1.000000", "GAME_INVALID"},
        {"score beyond one level", tour, 200000, good, "1.000000", "GAME_INVALID"},
        {"days not the log's end", tour, 2430, good, "2.000000", "GAME_INVALID"},
    };
    for (const Case& c : cases) {
        HttpReply r = Post(GameBody(creds, c.tour, c.score, c.log, c.days));
        EXPECT_EQ(r.body, std::string("STATE=") + c.state + "%") << c.what;
    }
}

TEST_P(GamePortTest, TheTableKeepsEachPlayersBestFirst)
{
    const std::string alice = Credentials("alice", "secret"), bob = Credentials("bob", "hunter2");
    const std::string table = TableBody(alice, tour);
    ASSERT_EQ(SendGame(alice, 2430, 43200).body, "STATE=OK%");
    EXPECT_EQ(Post(table).body, "Alice# 2430# 0.500000 <br>STATE=OK%");

    ASSERT_EQ(SendGame(alice, 1000, 50000).body, "STATE=OK%");  // lower: the best stays
    EXPECT_EQ(Post(table).body, "Alice# 2430# 0.500000 <br>STATE=OK%");

    ASSERT_EQ(SendGame(alice, 2430, 64800).body, "STATE=OK%");  // equal: the newer one counts
    // The table was already asked for with 0.500000, so this also shows that a newly stored result
    // replaces a cached table.
    EXPECT_EQ(Post(table).body, "Alice# 2430# 0.750000 <br>STATE=OK%");

    ASSERT_EQ(SendGame(bob, 4860, 86400).body, "STATE=OK%");
    EXPECT_EQ(Post(table).body, "Bob# 4860# 1.000000 <br>Alice# 2430# 0.750000 <br>STATE=OK%");
}

// A table the cache holds, asked for by a login the cache vouches for, needs no worker: it is
// answered while every worker is busy and the queue full; anything else is busy then.
TEST_P(GamePortTest, ACachedTableIsAnsweredWhileEveryWorkerIsBusy)
{
    // The accepted game and the table request after it leave both things the fast answer needs:
    // alice's verified login and the cached table.
    const std::string alice = Credentials("alice", "secret");
    ASSERT_EQ(SendGame(alice, 2430, 43200).body, "STATE=OK%");
    const std::string table = Post(TableBody(alice, tour)).body;
    ASSERT_EQ(table, "Alice# 2430# 0.500000 <br>STATE=OK%");

    // Every worker held, then the queue filled behind them.
    std::promise<void> release;
    // Each job holds its own copy of the shared future, so one set_value lets all the workers go.
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> holding{0};
    for (size_t i = 0; i < work.Threads(); ++i)
        ASSERT_TRUE(work.TrySubmit([released, &holding] {
            ++holding;
            released.wait();
        }));
    // Until a worker has taken its job, that job still fills a place in the queue. Filling the
    // queue earlier could leave a place free once the worker picked it up. The wait gives up after
    // 5000 sleeps of 1 ms.
    for (int waited = 0; holding < int(work.Threads()) && waited < 5000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(holding, int(work.Threads()));
    for (size_t i = 0; i < work.MaxQueued(); ++i) ASSERT_TRUE(work.TrySubmit([] {}));
    ASSERT_FALSE(work.TrySubmit([] {}));

    EXPECT_EQ(Post(TableBody(alice, tour)).body, table);
    // Checking a password the cache does not vouch for needs a worker, so the answer is busy and
    // not LOGIN_FAILED.
    EXPECT_EQ(Post(TableBody(Credentials("alice", "wrong"), tour)).body, "STATE=SERVER_BUSY%");
    EXPECT_EQ(Post(TableBody(Credentials("bob", "hunter2"), tour)).body, "STATE=SERVER_BUSY%");  // not verified yet
    EXPECT_EQ(Post(ListBody(alice)).body, "STATE=SERVER_BUSY%");
    EXPECT_EQ(Post(TableBody(alice, tour + 1)).body, "STATE=SERVER_BUSY%");  // not cached
    release.set_value();
}

TEST_P(GamePortTest, TheTableIsCutToTheTournamentSize)
{
    int64_t small = AddTour("Small", kNow - kDay, 3, 1, 1, false);
    // SendGame reads this field, so the two games below go to the tournament with room for one
    // row.
    tour = small;
    ASSERT_EQ(SendGame(Credentials("alice", "secret"), 100, 3601).body, "STATE=OK%");
    ASSERT_EQ(SendGame(Credentials("bob", "hunter2"), 200, 3600).body, "STATE=OK%");
    // Bob's 200 beats alice's 100 for the only row, and 3600 / 86400 rounds to 0.041667.
    EXPECT_EQ(Post(TableBody(Credentials("alice", "secret"), small)).body,
              "Bob# 200# 0.041667 <br>STATE=OK%");
}

TEST_P(GamePortTest, TableOfAnUnknownTournamentIsUnavailable)
{
    EXPECT_EQ(Post(TableBody(Credentials("alice", "secret"), 424242)).body, "STATE=TOUR_UNAVAILABLE%");
    // A known tournament without results is an empty table with OK, unlike an unknown one.
    EXPECT_EQ(Post(TableBody(Credentials("alice", "secret"), tour)).body, "STATE=OK%");
}

TEST_P(GamePortTest, MalformedRequestsAreRefusedWithoutHarm)
{
    const std::string creds = Credentials("alice", "secret");
    // The fields put in front of an otherwise complete request, so their number alone is what gets
    // it refused.
    std::string manyFields;
    for (int i = 0; i < 10000; ++i) manyFields += "f" + std::to_string(i) + "=1&";
    // Numbers must be whole and in range: 12abc may not pass as 12, 4294967296 is one past the
    // largest 32-bit unsigned value, and 1e400 is beyond a double. A login of 65 characters is too
    // long, and %00 would put a zero byte into the name.
    const std::string cases[] = {
        "",
        "cmd=getTourList",
        creds + "productid=16",
        creds + "cmd=dropEverything",
        "login=&pass=secret&cmd=getTourList",
        "login=" + std::string(65, 'a') + "&pass=secret&cmd=getTourList",
        creds + "cmd=getTourTable&tour=12abc",
        creds + "cmd=getTourTable&tour=-1",
        creds + "cmd=getTourTable&tour=99999999999999999999999",
        creds + "cmd=setTourGame&tour=1&score=4294967296&log=A10/&time=0.1",
        creds + "cmd=setTourGame&tour=1&score=1&log=A10/&time=nan",
        creds + "cmd=setTourGame&tour=1&score=1&log=A10/&time=1e400",
        creds + "cmd=setTourGame&tour=1&score=1&log=A10/&time=-1",
        creds + "cmd=setTourGame&tour=1&score=1&time=0.1",
        "login=alice%00&pass=secret&cmd=getTourList",
        manyFields + creds + "cmd=getTourList",
    };
    for (const std::string& body : cases) {
        HttpReply r = Post(body);
        EXPECT_EQ(r.status, 400) << body.substr(0, 80);
        EXPECT_EQ(r.body, "STATE=BAD_REQUEST%") << body.substr(0, 80);
    }
    // The same handler still serves alice, so the refused requests did not shut her out.
    EXPECT_EQ(Post(ListBody(creds)).status, 200);
}

TEST_P(GamePortTest, SqlInEveryFieldIsOnlyText)
{
    const std::string sql[] = {"'", "' OR '1'='1", "'; DROP TABLE users; --", "\"", "1; DELETE FROM results",
                               "%27%3B%20DROP%20TABLE%20results%3B--"};
    for (const std::string& s : sql) {
        // Every text costs a failed login or two; a new handler keeps throttling from changing the
        // answer expected next.
        NewHandler();
        EXPECT_EQ(Post(ListBody(Credentials(s, "secret"))).body, "STATE=LOGIN_FAILED%");
        NewHandler();
        EXPECT_EQ(Post(ListBody(Credentials("alice", s))).body, "STATE=LOGIN_FAILED%");
        const std::string creds = Credentials("alice", "secret");
        EXPECT_EQ(Post(creds + "cmd=getTourTable&tour=" + s).status, 400);
        // The text starting with "1;" matters here: a parser that stopped at the first non-digit
        // would take it as score 1.
        EXPECT_EQ(Post(creds + "cmd=setTourGame&tour=1&score=" + s + "&log=A10/&time=0.1").status, 400);
        // A log is free text to the request parser, so a bad one is refused later as a game, with
        // GAME_INVALID instead of status 400.
        EXPECT_EQ(Post(GameBody(creds, tour, 1, s, "0.1")).body, "STATE=GAME_INVALID%");
        EXPECT_EQ(Post(creds + "cmd=" + s).status, 400);
    }
    // A name full of quotes is an ordinary name.
    AddUser("o'brien\"; --", "pa'ss", "O'Brien");
    NewHandler();
    // The form encoding of the name and password just added: %27 is a single quote, %22 a double
    // quote, %3B a semicolon and + a space.
    EXPECT_NE(Post(ListBody(Credentials("o%27brien%22%3B+--", "pa%27ss"))).body.find("ALIAS=O'Brien%"),
              std::string::npos);
    EXPECT_EQ(Post(ListBody(Credentials("alice", "secret"))).status, 200);
    // The users and results can still be read after all the texts, and the table is empty because
    // no game was accepted.
    EXPECT_EQ(Post(TableBody(Credentials("alice", "secret"), tour)).body, "STATE=OK%");
}

// Runs every test above once per engine, so both must give the same answers to the letter.
INSTANTIATE_TEST_SUITE_P(Engines, GamePortTest, testing::Values(Engine::Sqlite, Engine::Postgres),
                         EngineName);

}  // namespace
