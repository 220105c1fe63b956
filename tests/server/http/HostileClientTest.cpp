// The real quillo-server against clients that do not play fair, on 127.0.0.1: endless
// headers, slow and idle connections by the thousand, crowds, a full hash queue, a stop with
// slow sockets open. Each test bounds its counts and its waits.
#include <gtest/gtest.h>
#include <httplib.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "auth/PasswordHash.h"
#include "server/support/RawSocket.h"
#include "server/support/ServerProcess.h"
#include "store/Database.h"
#include "support/Process.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

const std::string kPort = "/kevor/kvGamePort.jsp";
const std::string kForm = "application/x-www-form-urlencoded";

// Login and password go into the form as they are, with no percent-encoding, so callers must pass
// plain text without &, =, % or +.
std::string ListBody(const std::string& login, const std::string& pass)
{
    return "login=" + login + "&pass=" + pass + "&cmd=getTourList&productid=16";
}

// The tournament is fixed at number 1, which is why SetUp adds exactly one to a fresh database. A
// second tournament would go unread here.
std::string TableBody(const std::string& login, const std::string& pass)
{
    return "login=" + login + "&pass=" + pass + "&cmd=getTourTable&tour=1&productid=16";
}

// The sanitizer and debug builds run the same tests with timing claims left out.
bool TimingBuild()
{
#if defined(NDEBUG) && !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

// SetUp fills a new database but leaves the server down, so a test can choose the options or write
// more rows before it calls Start. Client and Sync need a started server.
class HostileClientTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Limits pass from parent to child, so this comes before any server is started.
        RaiseDescriptorLimit();
        db = "sqlite:" + dir.File("server.sqlite");
        errors = dir.File("server.err");
        ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "alice", "--alias", "Alice"}, "secret-marker\n").status, 0);
        ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Cup", "--days", "3"}).status, 0);
    }

    void Start(const std::vector<std::string>& extra = {})
    {
        server = std::make_unique<CServerProcess>(db, extra, errors);
        ASSERT_TRUE(server->Started());
    }

    // Every call gives a new client with a connection of its own. The threaded tests rely on that,
    // one client to a thread.
    httplib::Client Client() const
    {
        httplib::Client c("127.0.0.1", server->Port());
        c.set_keep_alive(true);
        c.set_tcp_nodelay(true);  // as the game's curl: no 40 ms of Nagle and delayed ACK
        c.set_read_timeout(120);  // the game's own limit
        return c;
    }

    // A synchronisation as the game makes it: the list, then the table.
    bool Sync(httplib::Client& c, const std::string& login = "alice", const std::string& pass = "secret-marker")
    {
        auto list = c.Post(kPort, ListBody(login, pass), kForm);
        // The table is asked for even when the list failed, so one call always makes two requests.
        auto table = c.Post(kPort, TableBody(login, pass), kForm);
        // A result without a response counts as false, so the bodies are looked at only when both
        // came. The table must end with its state, so a reply cut short fails as well.
        return list && table && list->body.find("STATE=OK%ALIAS=") != std::string::npos &&
               table->body.ends_with("STATE=OK%");
    }

    // Members are destroyed from the last to the first, so the server object goes before the
    // directory that holds its database and error file. Keep this order.
    testsupport::CTempDir dir;
    std::string db, errors;
    std::unique_ptr<CServerProcess> server;
};

TEST_F(HostileClientTest, EndlessHeaderLinesAreCutOffAndMemoryStaysSmall)
{
    Start();
    const long before = ResidentKiB(server->Pid());
    // A line is 10 + 90 + 2 = 102 bytes, so a client would need about 205,600 of them to reach its
    // 20 MiB.
    const std::string line = "X-Filler: " + std::string(90, 'a') + "\r\n";
    std::atomic<int> cut{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 16; ++i)
        clients.emplace_back([&] {
            int s = ConnectTo(server->Port(), 5);
            // A client that could not connect is not counted, which leaves the total under 16 and
            // fails the test.
            if (s < 0) return;
            size_t sent = 0;
            // No blank line is ever sent, so the header never ends and no request is complete.
            bool open = SendAll(s, "GET / HTTP/1.1\r\nHost: x\r\n");
            // Up to 20 MiB each unless the server ends it first.
            while (open && sent < (20u << 20)) {
                open = SendAll(s, line);
                sent += line.size();
            }
            // The cut may show in two ways: a send fails, or everything was sent and the server
            // then closes within the wait.
            if (!open || ReadToClose(s, 5).find("<still open>") == std::string::npos) ++cut;
            close(s);
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(cut, 16);
    // What the flood added stays small in every build; the whole process is under 100 MB
    // where no sanitizer's shadow memory counts in.
    const long after = ResidentKiB(server->Pid());
    // Together the clients may send 16 x 20 = 320 MiB, so a server that kept what it read would go
    // far past these 50 MiB.
    EXPECT_LT(after - before, 50 * 1024);
    if (TimingBuild()) {
        EXPECT_LT(after, 100 * 1024);
    }
    httplib::Client c = Client();
    EXPECT_TRUE(Sync(c));  // and it still serves
    EXPECT_NE(testsupport::ReadTextFile(errors).find(" 431 "), std::string::npos);
}

TEST_F(HostileClientTest, SlowAndIdleConnectionsByTheThousandDoNotDelayASync)
{
    // The crowd alone takes 1000 + 5000 = 6000 descriptors in this process; the other 500 are room
    // for everything else it has open.
    if (RaiseDescriptorLimit() < 6500) GTEST_SKIP() << "needs 6500 descriptors";
    Start();
    httplib::Client legit = Client();
    ASSERT_TRUE(Sync(legit));  // a player who logged in before the crowd came

    std::vector<int> sockets;
    for (int i = 0; i < 1000; ++i) {  // slowloris: half a header, then nothing
        int s = ConnectTo(server->Port());
        ASSERT_GE(s, 0) << i;
        // The header stops in the middle of a field name, so the server can neither answer nor
        // refuse it by its content.
        ASSERT_TRUE(SendAll(s, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Le"));
        sockets.push_back(s);
    }
    std::vector<int> idle;
    for (int i = 0; i < 5000; ++i) {  // keep-alive connections that asked once and stay
        int s = ConnectTo(server->Port());
        ASSERT_GE(s, 0) << i;
        ASSERT_TRUE(SendAll(s, "GET /healthz HTTP/1.1\r\nHost: x\r\n\r\n"));
        idle.push_back(s);
    }
    // Replies are collected after all the requests are out. One read is enough, since it matters
    // only that the server has answered and the connection is now idle.
    for (int s : idle) {
        char buf[512];
        pollfd p{s, POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 30000), 0);
        ASSERT_GT(recv(s, buf, sizeof buf, 0), 0);
    }

    // The clock starts once all 6000 are in place, so opening them is not measured.
    auto start = Clock::now();
    EXPECT_TRUE(Sync(legit));
    auto took = Clock::now() - start;
    if (TimingBuild()) {
        EXPECT_LT(took, std::chrono::seconds(1));
    }
    auto metrics = legit.Get("/metrics");
    ASSERT_TRUE(metrics);
    // The newline in front ties the match to the start of a line, so a comment line that mentions
    // the name is passed over.
    size_t at = metrics->body.find("\nquillo_open_connections ");
    ASSERT_NE(at, std::string::npos);
    // The searched text is 1 + 23 + 1 = 25 characters long, so the number begins at 25 past the
    // match. The player's own connection comes on top of the 6000, hence at least.
    EXPECT_GE(std::stol(metrics->body.substr(at + 25)), 6000) << "the crowd is all still connected";
    for (int s : sockets) close(s);
    for (int s : idle) close(s);
}

TEST_F(HostileClientTest, TwoHundredFiftySixClientsAreAllServed)
{
    Start();
    {
        // A single player must succeed before the crowd starts, so that a broken setup shows here
        // and not as 256 failures. The block closes this client first.
        httplib::Client warm = Client();
        ASSERT_TRUE(Sync(warm));
    }
    std::atomic<int> served{0};
    std::vector<std::thread> clients;
    for (int i = 0; i < 256; ++i)
        clients.emplace_back([&] {
            httplib::Client c = Client();
            bool all = true;
            // Sync stands on the left so that it runs in all three rounds, even after a failure.
            // The other way round, the first failure would end the client's load early.
            for (int k = 0; k < 3; ++k) all = Sync(c) && all;
            // The flag adds 1 or 0, so a client counts only if all its rounds succeeded.
            served += all;
        });
    for (std::thread& t : clients) t.join();
    EXPECT_EQ(served, 256);
}

TEST_F(HostileClientTest, AFullHashQueueAnswersBusyAtOnceAndTheLogSaysWhy)
{
    // With one thread and one waiting place, 24 logins at nearly the same moment cannot all be
    // taken in.
    Start({"--hash-threads", "1", "--hash-queue", "1"});
    std::mutex mutex;
    std::vector<std::pair<int, std::string>> answers;
    std::vector<Clock::duration> busyTimes;
    std::vector<std::thread> clients;
    for (int i = 0; i < 24; ++i)
        clients.emplace_back([&, i] {
            httplib::Client c = Client();
            auto start = Clock::now();
            // These users do not exist, so an admitted check must end in LOGIN_FAILED. The name is
            // also the text looked for in the log below.
            auto r = c.Post(kPort, ListBody("ghost" + std::to_string(i), "pw"), kForm);
            // Locked after the reply, since holding it across the request would send the logins
            // one by one and the queue would never fill.
            std::lock_guard lock(mutex);
            answers.emplace_back(r ? r->status : 0, r ? r->body : "<none>");
            if (r && r->status == 503) busyTimes.push_back(Clock::now() - start);
        });
    for (std::thread& t : clients) t.join();
    int busy = 0, failed = 0;
    for (const auto& [status, body] : answers) {
        if (status == 503) {
            ++busy;
            EXPECT_EQ(body, "STATE=SERVER_BUSY%");
        } else {
            EXPECT_EQ(body, "STATE=LOGIN_FAILED%") << status;
            ++failed;
        }
    }
    // How many get in depends on the scheduling, so the test asks for at least one of both kinds
    // and not for exact counts.
    EXPECT_GE(busy, 1);
    EXPECT_GE(failed, 1);
    // Refused at once, while each admitted check costs a whole hash.
    if (TimingBuild()) {
        for (Clock::duration t : busyTimes) EXPECT_LT(t, std::chrono::milliseconds(500));
    }
    // The server is stopped before its log is read, so that no line is still to come.
    server->Stop();
    const std::string log = testsupport::ReadTextFile(errors);
    EXPECT_NE(log.find("getTourList SERVER_BUSY 503"), std::string::npos) << log;
    EXPECT_NE(log.find("reason: password checks full"), std::string::npos) << log;
    EXPECT_NE(log.find("127.0.0.1 getTourList LOGIN_FAILED 200"), std::string::npos) << log;
    // ListBody puts &cmd straight after the password, so this text would appear if a form were
    // logged as received.
    EXPECT_EQ(log.find("pw&"), std::string::npos);
    EXPECT_EQ(log.find("ghost"), std::string::npos);  // not even the names
}

TEST_F(HostileClientTest, SigtermWithSlowSocketsOpenExitsWithinFiveSeconds)
{
    Start();
    std::vector<int> sockets;
    for (int i = 0; i < 100; ++i) {
        int slow = ConnectTo(server->Port());
        int idle = ConnectTo(server->Port());
        int trickle = ConnectTo(server->Port());
        ASSERT_TRUE(slow >= 0 && idle >= 0 && trickle >= 0);
        // Three ways to be unfinished: this header never ends, the idle socket sends nothing, and
        // the last promises 5000 bytes of body but sends 6.
        ASSERT_TRUE(SendAll(slow, "GET / HTTP/1.1\r\nHost: x\r\nX-Slow: "));
        ASSERT_TRUE(SendAll(trickle, "POST /kevor/kvGamePort.jsp HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\nlogin="));
        sockets.insert(sockets.end(), {slow, idle, trickle});
    }
    // One that asks for answers and never reads them.
    int greedy = ConnectTo(server->Port());
    ASSERT_GE(greedy, 0);
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(SendAll(greedy, "GET / HTTP/1.1\r\nHost: x\r\n\r\n"));
    sockets.push_back(greedy);
    // Gives the server time to take in the connections, so the stop meets them half-way through.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    auto start = Clock::now();
    EXPECT_EQ(server->Stop(10), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // Closed only now: closing them earlier would do the server's work for it and prove nothing
    // about the stop.
    for (int s : sockets) close(s);
}

// A login storm of new users beside players already logged in. Timing claims only in the
// optimised build; the storm itself runs everywhere.
TEST_F(HostileClientTest, ALoginStormDoesNotStarveLoggedInPlayers)
{
    // Users u0 to u199 make up the storm and u200 to u249 are the players, so no name is in both
    // groups.
    constexpr int kNew = 200, kWarm = 50;
    {
        // The block ends the transaction and closes the store before the server opens the same
        // database.
        std::string error;
        std::unique_ptr<CDatabase> store = OpenDatabase(db, error);
        ASSERT_TRUE(store) << error;
        ASSERT_TRUE(CPasswordHash::Init());
        // One hash serves all 250 users, as they share a password; hashing for each would only
        // slow the setup.
        const std::string hash = CPasswordHash::Hash("pw");
        auto txn = store->Begin(CDatabase::Mode::Write);
        ASSERT_TRUE(txn);
        for (int i = 0; i < kNew + kWarm; ++i) {
            UserRow u;
            u.name = "u" + std::to_string(i);
            u.alias = "U" + std::to_string(i);
            u.passHash = hash;
            ASSERT_EQ(txn->AddUser(u), DbStatus::Ok);
        }
        ASSERT_EQ(txn->Commit(), DbStatus::Ok);
    }
    Start({"--hash-threads", "2"});
    std::vector<httplib::Client> warm;
    for (int i = 0; i < kWarm; ++i) {
        warm.push_back(Client());
        // Logged in one after another and before any timing, so the players' first checks fall
        // outside both measurements.
        ASSERT_TRUE(Sync(warm.back(), "u" + std::to_string(kNew + i), "pw"));
    }
    // The players' latencies, first alone for a while, then during the storm.
    auto play = [&](std::atomic<bool>& on) {
        // Runs one thread per player on that player's own client until the flag drops, and returns
        // all latencies in milliseconds, sorted. Two runs must not overlap, as they share the warm
        // clients.
        std::mutex mutex;
        std::vector<double> all;
        std::vector<std::thread> players;
        for (int i = 0; i < kWarm; ++i)
            players.emplace_back([&, i] {
                const std::string body = TableBody("u" + std::to_string(kNew + i), "pw");
                std::vector<double> mine;
                // The 10 ms pause makes 3000 rounds last at least 30 s, a bound in case the flag
                // is never cleared.
                for (int k = 0; k < 3000 && on; ++k) {
                    auto start = Clock::now();
                    auto r = warm[i].Post(kPort, body, kForm);
                    bool ok = r && r->status == 200;
                    // A failed request is entered as 1e9, which sorts to the end, so the last
                    // element tells whether anything failed.
                    mine.push_back(ok ? std::chrono::duration<double, std::milli>(Clock::now() - start).count() : 1e9);
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                }
                // Taken once per player after its last request, so waiting for the lock is in no
                // latency.
                std::lock_guard lock(mutex);
                all.insert(all.end(), mine.begin(), mine.end());
            });
        for (std::thread& t : players) t.join();
        std::sort(all.begin(), all.end());
        return all;
    };
    // Needs sorted input. With 1000 values it takes index 990; the index stays below the size for
    // any count, and an empty list gives the failure value.
    auto p99 = [](const std::vector<double>& v) { return v.empty() ? 1e9 : v[v.size() * 99 / 100]; };

    std::atomic<bool> alone{true};
    std::thread timer([&] {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        alone = false;
    });
    std::vector<double> before = play(alone);
    timer.join();

    std::atomic<bool> storming{true};
    std::vector<double> during;
    // Written by this thread, so it may be read only after the join below.
    std::thread players([&] { during = play(storming); });
    std::atomic<int> loggedIn{0};
    std::vector<std::thread> storm;
    for (int i = 0; i < kNew; ++i)
        storm.emplace_back([&, i] {
            httplib::Client c = Client();
            auto r = c.Post(kPort, ListBody("u" + std::to_string(i), "pw"), kForm);
            loggedIn += r && r->body.find("STATE=OK%") != std::string::npos;
        });
    // The players go on until the last login is answered, so their figures cover the whole storm.
    for (std::thread& t : storm) t.join();
    storming = false;
    players.join();

    EXPECT_EQ(loggedIn, kNew);
    // Must come before the next check, because an empty vector has no last element.
    ASSERT_FALSE(during.empty());
    EXPECT_LT(during.back(), 1e9) << "every player's request answered";
    // The players are promised 50 ms at the 99th percentile whatever the storm; starvation
    // would show as seconds (every player waiting behind the hashes).
    if (TimingBuild()) {
        EXPECT_LT(p99(during), 50.0) << "alone p99 " << p99(before) << " ms, " << during.size() << " requests";
    }
}

}  // namespace
