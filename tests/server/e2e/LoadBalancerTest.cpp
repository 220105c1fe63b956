// Two quillo-server processes on one PostgreSQL database behind haproxy: one of them is killed
// while results pour in, and no result answered OK is lost, and haproxy carries on with the
// other.
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <pqxx/pqxx>
#include <thread>

#include "net/NumberText.h"
#include "server/support/FreePort.h"
#include "server/support/GameLogText.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "support/Process.h"

using namespace servertest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kHaproxy = "/usr/sbin/haproxy";
constexpr const char* kGamePort = "/kevor/kvGamePort.jsp";
constexpr const char* kForm = "application/x-www-form-urlencoded";
constexpr int kThreads = 6;
constexpr int kPlayersPerThread = 4;
constexpr int kPlayers = kThreads * kPlayersPerThread;
constexpr int kGamesPerThread = 60;
constexpr int kRounds = kGamesPerThread / kPlayersPerThread;
// The kill comes once this many results have been answered, well before the end.
constexpr int kAnsweredBeforeKill = kThreads * kGamesPerThread / 3;

// Health checks every 200 ms, two misses mark a server down. A POST that reached a server may
// have been stored before it died, so only one that never got a connection is sent again (to
// the other server); reads are retried on any failure.
std::string HaproxyConfig(int listenPort, int portA, int portB)
{
    std::string c =
        "global\n"
        "    maxconn 1000\n"
        "defaults\n"
        "    mode http\n"
        "    timeout connect 300ms\n"
        "    timeout client 10s\n"
        "    timeout server 10s\n"
        "    timeout check 1s\n"
        "    retries 3\n"
        "    option redispatch 1\n"
        "    retry-on conn-failure empty-response response-timeout\n"
        "frontend game\n"
        "    bind 127.0.0.1:" + std::to_string(listenPort) + "\n"
        "    default_backend servers\n"
        "backend servers\n"
        "    balance roundrobin\n"
        "    option httpchk GET /healthz\n"
        "    http-check expect status 200\n"
        "    http-request disable-l7-retry if METH_POST\n";
    for (auto [name, port] : {std::pair{"a", portA}, std::pair{"b", portB}})
        c += std::string("    server ") + name + " 127.0.0.1:" + std::to_string(port) +
             " check inter 200ms fall 2 rise 1\n";
    return c;
}

std::string PlayerName(int p) { return "lb" + std::to_string(p); }
std::string Alias(int p) { return "P" + std::to_string(p); }

std::string ResultBody(int player, int score)
{
    return "login=" + PlayerName(player) + "&pass=pw&cmd=setTourGame&tour=1&score=" + std::to_string(score) +
           "&log=" + OneLevelLog(0, 60, 1000 + player) + "&time=" + net::DaysTextOfSeconds(60) + "&productid=16";
}

// Scores rise with every game of a player and no two results share one, so the stored best
// names the request it came from.
int Score(int round, int player) { return 1 + round * kPlayers + player; }

// How many setTourGame requests the server on `port` answered OK; -1 when it does not answer.
long ResultsAnsweredOk(int port)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(2);
    c.set_read_timeout(5);
    auto r = c.Get("/metrics");
    if (!r || r->status != 200) return -1;
    const std::string key = "quillo_requests_total{command=\"setTourGame\",state=\"OK\",status=\"200\"} ";
    size_t at = r->body.find(key);
    return at == std::string::npos ? 0 : std::stol(r->body.substr(at + key.size()));
}

// The stored score of each player of tournament 1 (absent: none stored); false when the
// database cannot be read.
bool StoredScores(pqxx::connection& db, std::map<int, long>& scores)
{
    try {
        pqxx::nontransaction w(db);
        pqxx::result rows =
            w.exec("SELECT u.name, r.score FROM results r JOIN users u ON u.id = r.user_id WHERE r.tour_id = 1");
        for (const pqxx::row& row : rows) scores[std::stoi(row[0].as<std::string>().substr(2))] = row[1].as<long>();
        return true;
    } catch (const std::exception& e) {
        ADD_FAILURE() << "reading the results: " << e.what();
        return false;
    }
}

struct Sent {
    int player;
    int score;
    bool ok;
    bool afterKill;  // sent once the server was dead
};

TEST(LoadBalancerPostgres, NoAnsweredResultIsLostWhenAServerDiesBehindHaproxy)
{
    REQUIRE_PG_CLUSTER(cluster);
    if (!std::filesystem::exists(kHaproxy)) GTEST_SKIP() << "haproxy: " << kHaproxy << " is not installed (scripts/deps installs it)";
    const std::string db = cluster->NewDatabase();
    for (int p = 0; p < kPlayers; ++p)
        ASSERT_EQ(RunAdmin({"--db", db, "user", "add", PlayerName(p), "--alias", Alias(p)}, "pw\n").status, 0);
    // Timings-only logs, one seed per player: a log is one player's alone.
    ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Shared", "--days", "5", "--size", "100", "--seed", "0",
                        "--unverified"})
                  .out,
              "1\n");

    CServerProcess a(db, {"--no-access-log"}), b(db, {"--no-access-log"});
    ASSERT_TRUE(a.Started() && b.Started());
    testsupport::CTempDir dir;
    const int lbPort = FreeLoopbackPort();
    ASSERT_GT(lbPort, 0);
    const std::string cfg = dir.File("haproxy.cfg");
    testsupport::WriteTextFile(cfg, HaproxyConfig(lbPort, a.Port(), b.Port()));
    testsupport::ProcessResult check = testsupport::RunProcess({kHaproxy, "-c", "-f", cfg});
    ASSERT_EQ(check.status, 0) << check.out << check.err;
    testsupport::CChildProcess haproxy({kHaproxy, "-db", "-f", cfg}, 240);

    // Up once both servers have answered its health checks' route through it.
    int healthy = 0;
    for (auto until = Clock::now() + std::chrono::seconds(15); healthy < 4 && Clock::now() < until;) {
        httplib::Client c("127.0.0.1", lbPort);
        c.set_connection_timeout(1);
        auto r = c.Get("/healthz");
        healthy = r && r->status == 200 ? healthy + 1 : 0;
        if (healthy < 4) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(healthy, 4) << "haproxy did not answer /healthz on 127.0.0.1:" << lbPort;

    std::atomic<int> answered{0};
    std::atomic<bool> killed{false};
    std::atomic<int> lostAtAnswer{0};
    std::mutex wrongMutex;
    std::vector<std::string> wrong;
    std::vector<std::vector<Sent>> sent(kThreads);
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            httplib::Client c("127.0.0.1", lbPort);
            c.set_keep_alive(true);
            c.set_connection_timeout(2);
            c.set_read_timeout(10);
            c.set_write_timeout(5);
            pqxx::connection probe(db);
            for (int g = 0; g < kGamesPerThread && Clock::now() < deadline; ++g) {
                const int player = t * kPlayersPerThread + g % kPlayersPerThread;
                const int score = Score(g / kPlayersPerThread, player);
                const bool afterKill = killed;
                auto r = c.Post(kGamePort, ResultBody(player, score), kForm);
                const bool ok = r && r->status == 200 && r->body == "STATE=OK%";
                // The kill may cut a request off (no answer, or haproxy's 502/503/504); a
                // server that answers must answer OK.
                if (!ok && r && r->status != 502 && r->status != 503 && r->status != 504) {
                    std::lock_guard lock(wrongMutex);
                    wrong.push_back(std::to_string(r->status) + " " + r->body);
                }
                // Answered OK means stored, at the moment of the answer.
                std::map<int, long> stored;
                if (ok && (!StoredScores(probe, stored) || !stored.contains(player) || stored[player] < score))
                    ++lostAtAnswer;
                sent[t].push_back({player, score, ok, afterKill});
                ++answered;
            }
        });
    }

    long okAtKillA = -1, okAtKillB = -1;
    while (answered < kAnsweredBeforeKill && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    if (answered >= kAnsweredBeforeKill) {
        okAtKillA = ResultsAnsweredOk(a.Port());
        okAtKillB = ResultsAnsweredOk(b.Port());
        kill(a.Pid(), SIGKILL);
        killed = true;
    }
    for (std::thread& t : threads) t.join();

    ASSERT_TRUE(killed) << "only " << answered << " results were answered in time";
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong answers, the first: " << wrong.front();
    // Round robin: both servers took results before the kill.
    EXPECT_GT(okAtKillA, 0);
    EXPECT_GT(okAtKillB, 0);
    EXPECT_EQ(lostAtAnswer, 0) << "results answered OK but not stored";

    std::map<int, int> bestOk;
    std::map<int, std::vector<int>> scoresSent;
    int okAfterKill = 0, failedBefore = 0, failedAfter = 0;
    for (const std::vector<Sent>& thread : sent) {
        for (const Sent& s : thread) {
            scoresSent[s.player].push_back(s.score);
            if (s.ok) bestOk[s.player] = std::max(bestOk[s.player], s.score);
            if (s.ok && s.afterKill) ++okAfterKill;
            if (!s.ok) ++(s.afterKill ? failedAfter : failedBefore);
        }
    }
    std::printf("results: %d sent, %d failed before the kill was seen, %d after it, %d OK after it\n",
                kThreads * kGamesPerThread, failedBefore, failedAfter, okAfterKill);
    // haproxy carried on: every thread kept sending and got answers after the kill.
    EXPECT_GE(okAfterKill, (kThreads * kGamesPerThread - kAnsweredBeforeKill) / 2);
    // Only what the kill cut off fails: each client's request in flight, and at most one per
    // client on a connection haproxy held open to the dead server. A refused connection is
    // sent to the other server, not answered 503 (without redispatch dozens fail here).
    EXPECT_LE(failedBefore + failedAfter, 2 * kThreads);

    // Each player's stored best is one of their results, at least their best answered OK
    // (higher only by a result stored by the dying server before it could answer).
    pqxx::connection reader(db);
    std::map<int, long> stored;
    ASSERT_TRUE(StoredScores(reader, stored));
    for (int p = 0; p < kPlayers; ++p) {
        if (!bestOk.contains(p)) continue;
        ASSERT_TRUE(stored.contains(p)) << Alias(p) << " was answered OK but has no result";
        EXPECT_GE(stored[p], bestOk[p]) << Alias(p);
        EXPECT_NE(std::find(scoresSent[p].begin(), scoresSent[p].end(), stored[p]), scoresSent[p].end())
            << Alias(p) << " holds a score never sent: " << stored[p];
    }

    // Later results all go through to the surviving server.
    httplib::Client c("127.0.0.1", lbPort);
    c.set_keep_alive(true);
    c.set_connection_timeout(2);
    c.set_read_timeout(10);
    std::string expected;
    for (int p = kPlayers - 1; p >= 0; --p) {
        const int score = Score(kRounds, p);
        auto r = c.Post(kGamePort, ResultBody(p, score), kForm);
        ASSERT_TRUE(r) << "no answer for " << Alias(p) << " after the kill";
        EXPECT_EQ(r->body, "STATE=OK%") << Alias(p);
        expected += Alias(p) + "# " + std::to_string(score) + "# 0.000694 <br>";
    }
    expected += "STATE=OK%";
    auto table = c.Post(kGamePort, "login=lb0&pass=pw&cmd=getTourTable&tour=1&productid=16", kForm);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->body, expected);
    EXPECT_GE(ResultsAnsweredOk(b.Port()), okAtKillB + okAfterKill + kPlayers)
        << "the results after the kill were not all answered by the other server";

    EXPECT_EQ(haproxy.Kill(), 128 + SIGKILL);
    EXPECT_EQ(a.Stop(), 128 + SIGKILL);
    EXPECT_EQ(b.Stop(), 0);
}

}  // namespace
