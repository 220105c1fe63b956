// Throughput and latency of quillo-server under wrk: 64 and 1 024 keep-alive clients on
// 127.0.0.1, each a logged-in player sending the game's own getTourTable or setTourGame bodies
// as fast as answers come, against a tournament of 10 000 results whose table has 100 rows.
// Reported per run: requests/s, p50 and p99 latency (wrk's), requests per CPU-second of the
// server process (its user + system time from /proc), the same counting the database engine's
// processes too, and the ratio to the anchor: a minimal server on the same HTTP library
// answering a fixed body (quillo_bench_anchor), measured the same way in the same run.
//
// The server and wrk run on separate halves of the CPUs this program may use. Without
// options the server runs on SQLite in a temporary file and on a throwaway PostgreSQL cluster;
// `--db URL` runs it on that database alone (the engine is the URL's).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "auth/PasswordHash.h"
#include "bench/ClusterCpu.h"
#include "net/NumberText.h"
#include "server/support/GameLogText.h"
#include "server/support/PgCluster.h"
#include "server/support/ServerProcess.h"
#include "store/Database.h"
#include "support/Process.h"

namespace {

// Sections: options and CPUs; the database and the server; wrk; the benchmarks.

constexpr int kResults = 10000;
constexpr int kTableRows = 100;
constexpr int kMostClients = 1024;
constexpr int kRunSeconds = 3;
constexpr int kWrkThreads = 4;
constexpr int64_t kTour = 1;
constexpr char kPassword[] = "bench-password";
constexpr char kPath[] = "/kevor/kvGamePort.jsp";

enum class Command { Table, Game };

// ---------------------------------------------------------------------------------------------
// Options and CPUs
// ---------------------------------------------------------------------------------------------

std::string g_dbUrl;  // --db URL; empty: SQLite and a throwaway PostgreSQL cluster

bool IsPostgres(const std::string& url) { return url.starts_with("postgres"); }

// The CPUs this program may use, split in two: the server's and the load generator's.
struct CpuHalves {
    cpu_set_t all, server, client;
    int serverCount = 0, clientCount = 0;
};

const CpuHalves& Cpus()
{
    static const CpuHalves halves = [] {
        CpuHalves h;
        CPU_ZERO(&h.all);
        sched_getaffinity(0, sizeof h.all, &h.all);
        CPU_ZERO(&h.server);
        CPU_ZERO(&h.client);
        const int count = CPU_COUNT(&h.all);
        const int serverShare = std::max(1, (count + 1) / 2);
        for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &h.all)) continue;
            CPU_SET(cpu, seen++ < serverShare || count == 1 ? &h.server : &h.client);
        }
        h.serverCount = CPU_COUNT(&h.server);
        h.clientCount = CPU_COUNT(&h.client);
        if (h.clientCount == 0) h.client = h.server;
        return h;
    }();
    return halves;
}

// Runs `start` with this thread's CPUs narrowed to `cpus`, which a child started meanwhile
// inherits for all its threads.
template <class Fn>
auto OnCpus(const cpu_set_t& cpus, Fn start)
{
    sched_setaffinity(0, sizeof cpus, &cpus);
    auto result = start();
    sched_setaffinity(0, sizeof Cpus().all, &Cpus().all);
    return result;
}

// User + system time of process `pid`, all its threads.
double CpuSeconds(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    const size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return 0;
    std::istringstream fields(stat.substr(paren + 2));
    std::string skip;
    for (int i = 3; i < 14; ++i) fields >> skip;  // fields 3..13
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// ---------------------------------------------------------------------------------------------
// The database and the server
// ---------------------------------------------------------------------------------------------

std::string Player(int i) { return "player" + std::to_string(i); }

// The log a player sends with every result: its own seed, since the same log under two
// players is refused as a copy.
std::string ClientLog(int player) { return servertest::OneLevelLog(3000, 60, 100 + player); }

// kResults players with a result each in one running, unverified tournament (the bench's logs
// are timings alone) whose table shows kTableRows; one hash for all, since the bench measures
// requests, not account creation.
bool Fill(const std::string& url, std::string& error)
{
    std::unique_ptr<CDatabase> db = OpenDatabase(url, error);
    if (!db || db->Migrate(error) != DbStatus::Ok) return false;
    auto txn = db->Begin(CDatabase::Mode::Write);
    const std::string hash = CPasswordHash::Hash(kPassword);
    TourRow tour{0, "Bench Cup", std::time(nullptr) - 3600, 30, 1, kTableRows};
    tour.verified = false;
    if (!txn || txn->AddTour(tour) != DbStatus::Ok || tour.id != kTour) {
        error = "cannot add the tournament";
        return false;
    }
    for (int i = 0; i < kResults; ++i) {
        UserRow u{0, Player(i), "P" + std::to_string(i), hash, false};
        if (txn->AddUser(u) != DbStatus::Ok) {
            error = "cannot add the players";
            return false;
        }
        // Scores spread over the players, with ties, so the table's order has work to do.
        ResultRow r{tour.id, u.id, uint32_t(1000 + (i * 7919) % (kResults / 2)), 0.01 + (i % 97) * 1e-3,
                    servertest::OneLevelLog(800, 60, 100000 + i)};
        if (txn->SaveBestResult(r) != DbStatus::Ok) {
            error = "cannot add the results";
            return false;
        }
    }
    if (txn->Commit() == DbStatus::Ok) return true;
    error = "cannot store the players";
    return false;
}

// One database and a server process over it, made once per engine and kept for every run.
struct Setup {
    testsupport::CTempDir dir;
    std::string url;
    std::unique_ptr<servertest::CServerProcess> server;
    std::string error;
    int scoreBase = 10000;  // above every player's stored score; raised by each game run
    int databasePid = 0;    // the postmaster of the cluster this program started, if any
};

// CPU time of the database engine's own processes: none for SQLite, which runs inside the
// server process, and unknown (0) for a PostgreSQL this program did not start.
double DatabaseCpuSeconds(const Setup& s) { return ClusterCpuSeconds(s.databasePid); }

// Logs every client player in once, a few at a time: the first request of each pays the
// password hash, which the runs must not measure.
bool Warm(Setup& s)
{
    std::vector<std::thread> threads;
    std::atomic<int> failed{0};
    constexpr int kWarmers = 8;
    for (int w = 0; w < kWarmers; ++w)
        threads.emplace_back([&, w] {
            httplib::Client c("127.0.0.1", s.server->Port());
            c.set_keep_alive(true);
            c.set_read_timeout(60);
            for (int p = w; p < kMostClients; p += kWarmers) {
                std::string body = "login=" + Player(p) + "&pass=" + kPassword + "&cmd=getTourTable&tour=" +
                                   std::to_string(kTour) + "&productid=16";
                auto r = c.Post(kPath, body, "application/x-www-form-urlencoded");
                if (!r || r->body.find("STATE=OK%") == std::string::npos) ++failed;
            }
        });
    for (std::thread& t : threads) t.join();
    return failed == 0;
}

Setup* SetupFor(const std::string& engine)
{
    static std::map<std::string, std::unique_ptr<Setup>> setups;
    std::unique_ptr<Setup>& s = setups[engine];
    if (s) return s.get();
    s = std::make_unique<Setup>();
    CPasswordHash::Init();
    if (!g_dbUrl.empty()) {
        s->url = g_dbUrl;
    } else if (engine == "postgres") {
        // On the server's CPUs: the database shares the server's machine.
        servertest::CPgCluster* cluster = OnCpus(Cpus().server, [] { return servertest::CPgCluster::Get(); });
        if (!cluster) {
            s->error = "PostgreSQL: " + servertest::CPgCluster::Why();
            return s.get();
        }
        s->url = cluster->NewDatabase();
        s->databasePid = cluster->PostmasterPid();
    } else {
        s->url = "sqlite:" + s->dir.File("bench.sqlite");
    }
    if (!Fill(s->url, s->error)) return s.get();
    // I/O threads for the server's CPUs, as the anchor has; a database worker for each of 64
    // clients; more hash threads than the default only to make the warm-up short (the runs
    // hash nothing).
    const std::vector<std::string> options = {"--io-threads", std::to_string(Cpus().serverCount), "--threads",
                                              "64", "--hash-threads", "8", "--no-access-log"};
    s->server = OnCpus(Cpus().server, [&] { return std::make_unique<servertest::CServerProcess>(s->url, options); });
    if (!s->server->Started()) s->error = "the server did not start";
    else if (!Warm(*s)) s->error = "the players could not log in";
    return s.get();
}

// The anchor process: a minimal server answering one fixed body. It names its port and pid on
// its first line (it runs under the timeout wrapper, whose pid is not its own).
class CAnchor {
public:
    CAnchor()
    {
        const std::string threads = std::to_string(Cpus().serverCount);
        OnCpus(Cpus().server, [&] {
            child_ = std::make_unique<testsupport::CChildProcess>(
                std::vector<std::string>{QUILLO_BENCH_ANCHOR, threads}, 3600);
            return 0;
        });
        const std::string first = child_->ReadLine();
        if (std::sscanf(first.c_str(), "listening on 127.0.0.1:%d pid %d", &port_, &pid_) != 2) port_ = pid_ = 0;
    }
    ~CAnchor() { child_->Kill(); }
    int Port() const { return port_; }
    int Pid() const { return pid_; }

private:
    std::unique_ptr<testsupport::CChildProcess> child_;
    int port_ = 0;
    int pid_ = 0;
};

CAnchor& Anchor()
{
    static CAnchor anchor;
    return anchor;
}

// ---------------------------------------------------------------------------------------------
// wrk
// ---------------------------------------------------------------------------------------------

std::string LuaString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The script: each wrk thread sends for its own share of the players in turn, so one player's
// scores rise in the order they are sent; every answer must be 200 with STATE=OK. It prints
// one line: RESULT requests failures errors duration_us p50_us p99_us top.
std::string Script(Command command, int players)
{
    std::string s = "local bodies, tails = {}, {}\n";
    for (int p = 0; p < players; ++p) {
        std::string head = "login=" + Player(p) + "&pass=" + kPassword + "&cmd=";
        if (command == Command::Table) {
            s += "bodies[" + std::to_string(p + 1) + "] = " +
                 LuaString(head + "getTourTable&tour=" + std::to_string(kTour) + "&productid=16") + "\n";
        } else {
            s += "bodies[" + std::to_string(p + 1) + "] = " +
                 LuaString(head + "setTourGame&tour=" + std::to_string(kTour) + "&score=") + "\n";
            s += "tails[" + std::to_string(p + 1) + "] = " +
                 LuaString("&log=" + ClientLog(p) + "&time=" + net::DaysTextOfSeconds(3062) + "&productid=16") + "\n";
        }
    }
    s += R"lua(
local path = ")lua" + std::string(kPath) + R"lua("
local headers = {["Content-Type"] = "application/x-www-form-urlencoded"}
local threads, made = {}, 0
function setup(thread)
  thread:set("index", made)
  made = made + 1
  table.insert(threads, thread)
end
function init(args)
  game = args[1] == "game"
  base = tonumber(args[2])
  step = tonumber(args[3])
  nextPlayer = index + 1
  failures, top = 0, 0
  sent, requests = {}, {}
  for p = 1, #bodies do
    sent[p] = 0
    if not game then requests[p] = wrk.format("POST", path, headers, bodies[p]) end
  end
end
function request()
  local p = nextPlayer
  nextPlayer = nextPlayer + step
  if nextPlayer > #bodies then nextPlayer = index + 1 end
  if not game then return requests[p] end
  sent[p] = sent[p] + 1
  if sent[p] > top then top = sent[p] end
  return wrk.format("POST", path, headers, bodies[p] .. (base + sent[p]) .. tails[p])
end
function response(status, headers, body)
  if status ~= 200 or not string.find(body, "STATE=OK%", 1, true) then failures = failures + 1 end
end
function done(summary, latency, requests)
  local failed, highest = 0, 0
  for _, t in ipairs(threads) do
    failed = failed + t:get("failures")
    highest = math.max(highest, t:get("top"))
  end
  local e = summary.errors
  local whole = math.floor
  io.write(string.format("RESULT %d %d %d %d %d %d %d\n", summary.requests, failed,
    e.connect + e.read + e.write + e.timeout, summary.duration, whole(latency:percentile(50)),
    whole(latency:percentile(99)), highest))
end
)lua";
    return s;
}

struct WrkResult {
    bool ok = false;
    std::string error;
    double requests = 0, seconds = 0, p50us = 0, p99us = 0, cpu = 0, dbCpu = 0;
    int top = 0;  // the most results one player sent
};

WrkResult RunWrk(int port, int serverPid, Command command, int clients, const std::string& scriptFile,
                 int scoreBase, const Setup* setup)
{
    WrkResult r;
    const int threads = std::min({kWrkThreads, clients, std::max(1, Cpus().clientCount)});
    const std::vector<std::string> argv = {"/usr/bin/wrk", "-t", std::to_string(threads), "-c", std::to_string(clients),
                                           "-d", std::to_string(kRunSeconds) + "s", "--timeout", "10s", "-s", scriptFile,
                                           "http://127.0.0.1:" + std::to_string(port) + kPath, "--",
                                           command == Command::Game ? "game" : "table", std::to_string(scoreBase),
                                           std::to_string(threads)};
    const double cpuBefore = CpuSeconds(serverPid), dbBefore = setup ? DatabaseCpuSeconds(*setup) : 0;
    testsupport::ProcessResult run = OnCpus(Cpus().client, [&] {
        testsupport::ProcessOptions options;
        options.timeoutSeconds = kRunSeconds + 60;
        return testsupport::RunProcess(argv, options);
    });
    r.cpu = CpuSeconds(serverPid) - cpuBefore;
    r.dbCpu = setup ? DatabaseCpuSeconds(*setup) - dbBefore : 0;
    const size_t at = run.out.find("RESULT ");
    long long requests = 0, failures = 0, errors = 0, durationUs = 0, p50 = 0, p99 = 0, top = 0;
    if (run.status != 0 || at == std::string::npos ||
        std::sscanf(run.out.c_str() + at, "RESULT %lld %lld %lld %lld %lld %lld %lld", &requests, &failures, &errors,
                    &durationUs, &p50, &p99, &top) != 7) {
        r.error = "wrk failed (" + std::to_string(run.status) + "): " + run.err.substr(0, 300);
        return r;
    }
    if (failures + errors > 0) {
        r.error = std::to_string(failures) + " answers were not OK, " + std::to_string(errors) + " socket errors";
        return r;
    }
    r.ok = requests > 0;
    r.requests = double(requests);
    r.seconds = double(durationUs) / 1e6;
    r.p50us = double(p50);
    r.p99us = double(p99);
    r.top = int(top);
    return r;
}

std::string ScriptFile(Command command)
{
    static testsupport::CTempDir dir;
    static std::map<Command, std::string> files;
    std::string& file = files[command];
    if (file.empty()) {
        file = dir.File(command == Command::Game ? "game.lua" : "table.lua");
        testsupport::WriteTextFile(file, Script(command, kMostClients));
    }
    return file;
}

// ---------------------------------------------------------------------------------------------
// The benchmarks
// ---------------------------------------------------------------------------------------------

// The anchor's requests per CPU-second of each run, by client count.
std::map<int, std::vector<double>> g_anchorPerCpu;

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Report(benchmark::State& state, const WrkResult& r, int clients, bool anchor)
{
    state.SetIterationTime(r.seconds);
    const double perCpu = r.cpu > 0 ? r.requests / r.cpu : 0;
    state.counters["req_per_s"] = r.requests / r.seconds;
    state.counters["p50_us"] = r.p50us;
    state.counters["p99_us"] = r.p99us;
    state.counters["req_per_cpu_s"] = perCpu;
    state.counters["req_per_cpu_s_with_db"] = r.cpu + r.dbCpu > 0 ? r.requests / (r.cpu + r.dbCpu) : 0;
    if (anchor) {
        g_anchorPerCpu[clients].push_back(perCpu);
        return;
    }
    const double anchorPerCpu = Median(g_anchorPerCpu[clients]);
    if (anchorPerCpu > 0) state.counters["vs_anchor"] = perCpu / anchorPerCpu;
}

void BM_Anchor(benchmark::State& state)
{
    const int clients = int(state.range(0));
    CAnchor& anchor = Anchor();
    if (anchor.Port() <= 0 || anchor.Pid() <= 0) return state.SkipWithError("the anchor did not start");
    for (auto _ : state) {
        WrkResult r = RunWrk(anchor.Port(), anchor.Pid(), Command::Table, clients, ScriptFile(Command::Table), 0,
                             nullptr);
        if (!r.ok) return state.SkipWithError(r.error.c_str());
        Report(state, r, clients, true);
    }
}

void BM_Server(benchmark::State& state, const std::string& engine, Command command)
{
    const int clients = int(state.range(0));
    Setup* s = SetupFor(engine);
    if (!s->error.empty()) return state.SkipWithError(s->error.c_str());
    for (auto _ : state) {
        // Verified logins expire a few minutes after their last use: players the last runs
        // did not use are logged in again before this one, outside what it measures.
        if (!Warm(*s)) return state.SkipWithError("the players could not log in");
        WrkResult r = RunWrk(s->server->Port(), s->server->Pid(), command, clients, ScriptFile(command),
                             s->scoreBase, s);
        if (!r.ok) return state.SkipWithError(r.error.c_str());
        s->scoreBase += r.top;
        Report(state, r, clients, false);
    }
}

template <class Bench>
void Shape(Bench* b)
{
    b->Arg(64)->Arg(kMostClients)->UseManualTime()->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->Unit(
        benchmark::kMillisecond);
}

void Register()
{
    Shape(benchmark::RegisterBenchmark("Anchor", BM_Anchor));
    std::vector<std::string> engines;
    if (!g_dbUrl.empty()) engines = {IsPostgres(g_dbUrl) ? "postgres" : "sqlite"};
    else engines = {"sqlite", "postgres"};
    for (const std::string& e : engines) {
        const std::string name = e == "postgres" ? "Postgres" : "Sqlite";
        Shape(benchmark::RegisterBenchmark((name + "GetTourTable").c_str(), BM_Server, e, Command::Table));
        Shape(benchmark::RegisterBenchmark((name + "SetTourGame").c_str(), BM_Server, e, Command::Game));
    }
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--db" && i + 1 < argc) g_dbUrl = argv[++i];
        else if (arg.starts_with("--db=")) g_dbUrl = arg.substr(5);
        else rest.push_back(argv[i]);
    }
    int count = int(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    Register();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
