// Throughput and latency of quillo-server: 64 keep-alive clients on 127.0.0.1, each sending
// getTourTable or setTourGame as fast as answers come, against a server process on SQLite and
// on a throwaway PostgreSQL cluster. Reported per run: requests/s, p50 and p99 latency, and
// requests per CPU-second of the server process (its user + system time), the figure per core.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <unistd.h>

#include "auth/PasswordHash.h"
#include "net/NumberText.h"
#include "server/support/GameLogText.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "store/Database.h"
#include "support/Process.h"

namespace {

constexpr int kClients = 64;
constexpr int kRequestsPerClient = 200;
constexpr int64_t kTour = 1;

enum class Engine { Sqlite, Postgres };
enum class Command { Table, Game };

double ServerCpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3..13
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// One database with kClients players, one running tournament with a full table, and a server
// process over it; made once per engine and kept for every run.
struct Setup {
    testsupport::CTempDir dir;
    std::string url;
    std::unique_ptr<servertest::CServerProcess> server;
    std::string error;
};

bool Fill(const std::string& url, std::string& error)
{
    std::unique_ptr<CDatabase> db = OpenDatabase(url, error);
    if (!db || db->Migrate(error) != DbStatus::Ok) return false;
    auto txn = db->Begin(CDatabase::Mode::Write);
    // One hash for all: the bench measures requests, not account creation.
    const std::string hash = CPasswordHash::Hash("bench-password");
    TourRow tour{0, "Bench Cup", std::time(nullptr) - 3600, 30, 1, 10};
    tour.verified = false;  // the bench's logs are timings alone
    if (!txn || txn->AddTour(tour) != DbStatus::Ok) return false;
    for (int i = 0; i < kClients; ++i) {
        UserRow u{0, "player" + std::to_string(i), "P" + std::to_string(i), hash, false};
        if (txn->AddUser(u) != DbStatus::Ok) return false;
        ResultRow r{tour.id, u.id, uint32_t(1000 + i), 0.01, servertest::OneLevelLog(800, 60)};
        if (txn->SaveBestResult(r) != DbStatus::Ok) return false;
    }
    return txn->Commit() == DbStatus::Ok;
}

Setup& SetupFor(Engine engine)
{
    static std::map<Engine, std::unique_ptr<Setup>> setups;
    std::unique_ptr<Setup>& s = setups[engine];
    if (s) return *s;
    s = std::make_unique<Setup>();
    CPasswordHash::Init();
    if (engine == Engine::Postgres) {
        servertest::CPgCluster* cluster = servertest::CPgCluster::Get();
        if (!cluster) {
            s->error = "PostgreSQL: " + servertest::CPgCluster::Why();
            return *s;
        }
        s->url = cluster->NewDatabase();
    } else {
        s->url = "sqlite:" + s->dir.File("bench.sqlite");
    }
    if (!Fill(s->url, s->error)) return *s;
    s->server = std::make_unique<servertest::CServerProcess>(
        s->url, std::vector<std::string>{"--threads", std::to_string(kClients), "--no-access-log"});
    if (!s->server->Started()) s->error = "the server did not start";
    return *s;
}

std::string Body(Command command, int client, int request)
{
    std::string body = "login=player" + std::to_string(client) + "&pass=bench-password&cmd=";
    if (command == Command::Table)
        return body + "getTourTable&tour=" + std::to_string(kTour) + "&productid=16";
    // A new best each time, so every request writes.
    int score = 2000 + request;
    return body + "setTourGame&tour=" + std::to_string(kTour) + "&score=" + std::to_string(score) +
           // Each player's own seed: the same log under two players is refused as a copy.
           "&log=" + servertest::OneLevelLog(3000, 60, 100 + client) + "&time=" + net::DaysTextOfSeconds(3062) +
           "&productid=16";
}

// Each client's requests, in order, on one keep-alive connection; latencies in microseconds.
void RunClient(int port, Command command, int client, int round, std::vector<double>& latencies,
               std::atomic<int>& failures)
{
    httplib::Client c("127.0.0.1", port);
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // as libcurl does; else Nagle and delayed ACKs add 40 ms
    c.set_read_timeout(30);
    for (int i = 0; i < kRequestsPerClient; ++i) {
        std::string body = Body(command, client, round * kRequestsPerClient + i);
        auto start = std::chrono::steady_clock::now();
        auto r = c.Post("/kevor/kvGamePort.jsp", body, "application/x-www-form-urlencoded");
        latencies.push_back(
            std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        if (!r || r->status != 200 || r->body.find("STATE=OK%") == std::string::npos) {
            if (failures++ == 0)
                std::fprintf(stderr, "failed at %d: %s\n", i, r ? (std::to_string(r->status) + " " + r->body).c_str()
                                                       : httplib::to_string(r.error()).c_str());
        }
    }
}

double Percentile(std::vector<double>& v, double p)
{
    size_t k = std::min(v.size() - 1, size_t(p * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
}

void BM_Server(benchmark::State& state, Engine engine, Command command)
{
    Setup& s = SetupFor(engine);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    int port = s.server->Port(), pid = s.server->Pid();
    static int round = 0;
    double totalRequests = 0, totalSeconds = 0, totalCpu = 0;
    std::vector<double> all;
    for (auto _ : state) {
        std::vector<std::vector<double>> latencies(kClients);
        std::atomic<int> failures{0};
        std::vector<std::thread> clients;
        double cpuBefore = ServerCpuSeconds(pid);
        auto start = std::chrono::steady_clock::now();
        ++round;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back(RunClient, port, command, i, round, std::ref(latencies[i]), std::ref(failures));
        for (std::thread& t : clients) t.join();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        totalCpu += ServerCpuSeconds(pid) - cpuBefore;
        state.SetIterationTime(seconds);
        if (failures > 0) state.SkipWithError("some requests failed");
        for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
        totalRequests += kClients * kRequestsPerClient;
        totalSeconds += seconds;
    }
    if (all.empty()) return;
    state.counters["req_per_s"] = totalRequests / totalSeconds;
    state.counters["p50_us"] = Percentile(all, 0.50);
    state.counters["p99_us"] = Percentile(all, 0.99);
    state.counters["req_per_cpu_s"] = totalCpu > 0 ? totalRequests / totalCpu : 0;
}

// The first request of each player pays the password hash; warm the login cache first.
void BM_Warm(benchmark::State& state, Engine engine)
{
    Setup& s = SetupFor(engine);
    if (!s.error.empty()) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) {
        std::vector<std::thread> clients;
        for (int i = 0; i < kClients; ++i)
            clients.emplace_back([&, i] {
                httplib::Client c("127.0.0.1", s.server->Port());
                c.Post("/kevor/kvGamePort.jsp", Body(Command::Table, i, 0), "application/x-www-form-urlencoded");
            });
        for (std::thread& t : clients) t.join();
    }
}

#define SERVER_BENCH(name, engine, command)                                       \
    BENCHMARK_CAPTURE(BM_Server, name, engine, command)                           \
        ->UseManualTime()                                                         \
        ->Iterations(1)                                                           \
        ->Repetitions(3)                                                          \
        ->ReportAggregatesOnly(true)                                              \
        ->Unit(benchmark::kMillisecond)

BENCHMARK_CAPTURE(BM_Warm, Sqlite, Engine::Sqlite)->Iterations(1)->Unit(benchmark::kMillisecond);
SERVER_BENCH(SqliteGetTourTable, Engine::Sqlite, Command::Table);
SERVER_BENCH(SqliteSetTourGame, Engine::Sqlite, Command::Game);
BENCHMARK_CAPTURE(BM_Warm, Postgres, Engine::Postgres)->Iterations(1)->Unit(benchmark::kMillisecond);
SERVER_BENCH(PostgresGetTourTable, Engine::Postgres, Command::Table);
SERVER_BENCH(PostgresSetTourGame, Engine::Postgres, Command::Game);

}  // namespace

BENCHMARK_MAIN();
