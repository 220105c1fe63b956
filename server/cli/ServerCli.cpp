#include "cli/ServerCli.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <thread>

#include "auth/Authenticator.h"
#include "auth/PasswordHash.h"
#include "cli/ResultCommands.h"
#include "http/GamePortHandler.h"
#include "http/AccessLog.h"
#include "http/HttpServer.h"
#include "http/ProtocolText.h"
#include "http/Router.h"
#include "http/ServerMetrics.h"
#include "http/ServerRoutes.h"
#include "http/StatusPage.h"
#include "http/WorkPool.h"
#include "net/NumberText.h"
#include "store/Database.h"

namespace {

constexpr size_t kMaxName = CGamePortHandler::kMaxLogin;
constexpr size_t kMaxAlias = 32;
constexpr size_t kMaxTitle = 100;

int64_t Now() { return static_cast<int64_t>(std::time(nullptr)); }

bool ValidUserName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxName || !IsValidUtf8(name)) return false;
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
    return true;
}

// "HOST:PORT" with a port of 0..65535.
bool SplitListen(const std::string& listen, std::string& host, int& port)
{
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    std::string digits = listen.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

size_t Cores()
{
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

// Every connection is a descriptor: take what the hard limit allows, keeping some for files.
size_t RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<size_t>(limit.rlim_cur);
}

// Stops `server` on SIGINT or SIGTERM. The signals are blocked in every thread (the caller
// blocks them before any other thread starts) and taken here synchronously.
class CSignalWatch {
public:
    explicit CSignalWatch(CHttpServer& server)
        : thread_([this, &server] {
              sigset_t set = Signals();
              timespec wait{0, 100 * 1000 * 1000};
              bool signalled = false;
              // Stop is asked again until the server has ended: a signal that comes before
              // the server runs would otherwise be lost.
              while (!done_) {
                  if (signalled) {
                      server.Stop();
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  } else {
                      signalled = sigtimedwait(&set, nullptr, &wait) > 0;
                  }
              }
          })
    {
    }
    ~CSignalWatch()
    {
        done_ = true;
        thread_.join();
    }
    static sigset_t Signals()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        return set;
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

struct CServerCli::Options {
    std::string db;
    std::string listen = "127.0.0.1:8080";
    size_t threads = 0;     // database workers; 0: twice the cores, at most 64
    size_t ioThreads = 0;   // 0: the cores
    size_t queue = 1024;
    size_t maxConnections = 10000;
    bool accessLog = true;
    std::string name, alias, title, start = "now";
    int days = 0;
    int64_t seed = -1;
    int size = 10;
    bool unverified = false;
    int64_t tourId = 0;
    std::string command;
};

std::string CServerCli::DefaultDatabaseUrl()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    std::string base = data && *data ? data : std::string(home ? home : ".") + "/.local/share";
    return "sqlite:" + base + "/quillo-server/server.sqlite";
}

int CServerCli::Run(int argc, char** argv)
{
    Options o;
    o.db = DefaultDatabaseUrl();
    CLI::App app{"quillo-server: the Quillo tournament server and its administration"};
    app.require_subcommand(1);
    app.fallthrough();  // --db also after the subcommand
    app.add_option("--db", o.db, "sqlite:PATH or postgresql://...")->capture_default_str();

    CLI::App* serve = app.add_subcommand("serve", "Answer the game on HTTP until SIGTERM/SIGINT");
    serve->add_option("--listen", o.listen, "HOST:PORT (port 0: any free port)")->capture_default_str();
    serve->add_option("--threads", o.threads, "database workers (default: twice the cores, at most 64)")
        ->check(CLI::Range(1, 1024));
    serve->add_option("--io-threads", o.ioThreads, "threads that own the connections (default: the cores)")
        ->check(CLI::Range(1, 256));
    serve->add_option("--queue", o.queue, "requests waiting for a worker before SERVER_BUSY")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    serve->add_option("--max-connections", o.maxConnections, "open connections; past it the oldest idle one closes")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    serve->add_flag("!--no-access-log", o.accessLog, "no line per request on standard error");

    CLI::App* user = app.add_subcommand("user", "Manage players");
    user->require_subcommand(1);
    CLI::App* userAdd = user->add_subcommand("add", "Add a player; the password is read from standard input");
    userAdd->add_option("NAME", o.name, "login name")->required();
    userAdd->add_option("--alias", o.alias, "name shown in the tables (none: the game refuses the login)");
    CLI::App* userLock = user->add_subcommand("lock", "Refuse a player's logins");
    userLock->add_option("NAME", o.name)->required();
    CLI::App* userUnlock = user->add_subcommand("unlock", "Accept a player's logins again");
    userUnlock->add_option("NAME", o.name)->required();

    CLI::App* tour = app.add_subcommand("tour", "Manage tournaments");
    tour->require_subcommand(1);
    CLI::App* tourAdd = tour->add_subcommand("add", "Add a tournament and print its id");
    tourAdd->add_option("--title", o.title)->required();
    tourAdd->add_option("--start", o.start, "now or seconds since 1970")->capture_default_str();
    tourAdd->add_option("--days", o.days, "running time in days")->required()->check(CLI::Range(1, 3650));
    tourAdd->add_option("--seed", o.seed, "seed offset (default: random)")->check(CLI::Range(int64_t{0}, int64_t{UINT32_MAX}));
    tourAdd->add_option("--size", o.size, "table rows sent to the game")->check(CLI::Range(1, 1000))->capture_default_str();
    tourAdd->add_flag("--unverified", o.unverified, "also accept logs without moves (other clients), bounded only");
    CLI::App* tourList = tour->add_subcommand("list", "List every tournament");

    CLI::App* table = app.add_subcommand("table", "Print a tournament's table, best first");
    table->add_option("ID", o.tourId)->required()->check(CLI::Range(int64_t{1}, int64_t{INT32_MAX}));
    CResultCommands results;
    results.Register(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e, out_, err_);
    }
    if (results.Chosen()) {
        std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
        return db ? results.Run(*db, out_, err_) : 1;
    }
    if (*serve) o.command = "serve";
    else if (*userAdd) o.command = "user add";
    else if (*userLock) o.command = "user lock";
    else if (*userUnlock) o.command = "user unlock";
    else if (*tourAdd) o.command = "tour add";
    else if (*tourList) o.command = "tour list";
    else if (*table) o.command = "table";
    return Dispatch(o);
}

int CServerCli::Dispatch(const Options& o)
{
    if (!CPasswordHash::Init()) {
        err_ << "quillo-server: libsodium cannot start\n";
        return 1;
    }
    if (o.command == "serve") return Serve(o);
    if (o.command == "user add") return UserAdd(o);
    if (o.command == "user lock") return UserLock(o, true);
    if (o.command == "user unlock") return UserLock(o, false);
    if (o.command == "tour add") return TourAdd(o);
    if (o.command == "tour list") return TourList(o);
    return Table(o);
}

std::unique_ptr<CDatabase> CServerCli::OpenAndMigrate(const std::string& url)
{
    if (url == DefaultDatabaseUrl()) {
        // The folder holds the password hashes: only its owner may look in.
        std::error_code ignored;
        const std::filesystem::path folder = std::filesystem::path(url.substr(7)).parent_path();
        if (std::filesystem::create_directories(folder, ignored))
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    }
    std::string error;
    std::unique_ptr<CDatabase> db = OpenDatabase(url, error);
    if (db && db->Migrate(error) != DbStatus::Ok) db.reset();
    if (!db) err_ << "quillo-server: " << error << "\n";
    return db;
}

int CServerCli::Serve(const Options& o)
{
    std::string host;
    int port = 0;
    if (!SplitListen(o.listen, host, port)) {
        err_ << "quillo-server: --listen wants HOST:PORT\n";
        return 2;
    }
    sigset_t signals = CSignalWatch::Signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    CAuthenticator auth;
    CGamePortHandler handler(*db, auth, Now);
    CStatusPage page(*db, Now);
    CServerMetrics metrics;
    CRouter router;
    CServerRoutes::Add(router, handler, page, *db, metrics);
    CWorkPool work(o.threads ? o.threads : std::min<size_t>(2 * Cores(), 64), o.queue);
    HttpLimits limits;
    // Leave descriptors for the database, its side files and the listening socket.
    limits.maxConnections = std::min(o.maxConnections, RaiseDescriptorLimit() - std::min<size_t>(256, RaiseDescriptorLimit() / 2));
    CAccessLog log(o.accessLog);
    CHttpServer server(router, work, metrics, log, o.ioThreads ? o.ioThreads : Cores(), limits);
    metrics.AddGauges([&server, &work] {
        return std::vector<CServerMetrics::Gauge>{
            {"quillo_open_connections", "Open client connections.", double(server.OpenConnections())},
            {"quillo_work_queue_depth", "Requests waiting for a database worker.", double(work.Queued())},
            {"quillo_work_busy", "Database workers at work.", double(work.Busy())},
        };
    });
    std::string error;
    if (!server.Bind(host, port, error)) {
        err_ << "quillo-server: " << error << "\n";
        return 1;
    }
    out_ << "quillo-server: listening on " << host << ":" << server.Port() << std::endl;
    bool ok = false;
    {
        CSignalWatch watch(server);
        ok = server.Run();
    }
    // The jobs still queued answer into closed connections; they must end before the server.
    work.Stop();
    out_ << "quillo-server: stopped" << std::endl;
    return ok ? 0 : 1;
}

bool CServerCli::ReadPassword(std::string& password)
{
    bool tty = &in_ == &std::cin && isatty(STDIN_FILENO);
    termios saved{};
    if (tty) {
        err_ << "Password: " << std::flush;
        tcgetattr(STDIN_FILENO, &saved);
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
    }
    bool got = static_cast<bool>(std::getline(in_, password));
    if (tty) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        err_ << "\n";
    }
    if (!password.empty() && password.back() == '\r') password.pop_back();
    return got && !password.empty() && password.size() <= CGamePortHandler::kMaxPassword;
}

int CServerCli::UserAdd(const Options& o)
{
    if (!ValidUserName(o.name)) {
        err_ << "quillo-server: a user name is 1 to " << kMaxName << " bytes of text\n";
        return 2;
    }
    if (!o.alias.empty() && !IsSafeProtocolText(o.alias, kMaxAlias)) {
        err_ << "quillo-server: an alias is 1 to " << kMaxAlias
             << " bytes without #, <, %, STATE or ALIAS\n";
        return 2;
    }
    std::string password;
    if (!ReadPassword(password)) {
        err_ << "quillo-server: give the password (1 to " << CGamePortHandler::kMaxPassword
             << " bytes) on standard input\n";
        return 2;
    }
    UserRow user;
    user.name = o.name;
    user.alias = o.alias;
    user.passHash = CPasswordHash::Hash(password);
    sodium_memzero(password.data(), password.size());
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn && !user.passHash.empty() ? txn->AddUser(user) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::Duplicate) err_ << "quillo-server: user " << o.name << " exists already\n";
    else if (s != DbStatus::Ok) err_ << "quillo-server: the user could not be stored\n";
    return s == DbStatus::Ok ? 0 : 1;
}

int CServerCli::UserLock(const Options& o, bool locked)
{
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn ? txn->SetLocked(o.name, locked) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s == DbStatus::NotFound) err_ << "quillo-server: no user " << o.name << "\n";
    else if (s != DbStatus::Ok) err_ << "quillo-server: the user could not be changed\n";
    return s == DbStatus::Ok ? 0 : 1;
}

int CServerCli::TourAdd(const Options& o)
{
    if (!IsSafeProtocolText(o.title, kMaxTitle)) {
        err_ << "quillo-server: a title is 1 to " << kMaxTitle
             << " bytes without #, <, %, STATE or ALIAS\n";
        return 2;
    }
    TourRow t;
    t.title = o.title;
    t.days = o.days;
    t.size = o.size;
    t.verified = !o.unverified;
    t.seed = o.seed >= 0 ? static_cast<uint32_t>(o.seed) : randombytes_random();
    if (o.start == "now") {
        t.start = Now();
    } else if (o.start.empty() || o.start.size() > 12 ||
               o.start.find_first_not_of("0123456789") != std::string::npos) {
        err_ << "quillo-server: --start wants now or seconds since 1970\n";
        return 2;
    } else {
        t.start = std::stoll(o.start);
    }
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    auto txn = db->Begin(CDatabase::Mode::Write);
    DbStatus s = txn ? txn->AddTour(t) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->Commit();
    if (s != DbStatus::Ok) {
        err_ << "quillo-server: the tournament could not be stored\n";
        return 1;
    }
    out_ << t.id << "\n";
    return 0;
}

int CServerCli::TourList(const Options& o)
{
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    auto txn = db->Begin(CDatabase::Mode::Read);
    std::vector<TourRow> tours;
    if (!txn || txn->ListTours(-1, tours) != DbStatus::Ok) {
        err_ << "quillo-server: the tournaments could not be read\n";
        return 1;
    }
    int64_t now = Now();
    for (const TourRow& t : tours) {
        const char* state = now < t.start ? "upcoming" : now < t.End() ? "running" : "over";
        out_ << t.id << "\t" << t.title << "\t" << t.start << "\t" << t.days << "\t" << t.seed
             << "\t" << t.size << "\t" << state << "\n";
    }
    return 0;
}

int CServerCli::Table(const Options& o)
{
    std::unique_ptr<CDatabase> db = OpenAndMigrate(o.db);
    if (!db) return 1;
    auto txn = db->Begin(CDatabase::Mode::Read);
    TourRow tour;
    std::vector<TableRow> rows;
    DbStatus s = txn ? txn->FindTour(o.tourId, tour) : DbStatus::Failed;
    if (s == DbStatus::Ok) s = txn->ReadTable(tour.id, INT32_MAX, rows);
    if (s == DbStatus::NotFound) err_ << "quillo-server: no tournament " << o.tourId << "\n";
    else if (s != DbStatus::Ok) err_ << "quillo-server: the table could not be read\n";
    if (s != DbStatus::Ok) return 1;
    int rank = 0;
    for (const TableRow& r : rows)
        out_ << ++rank << "\t" << r.alias << "\t" << r.score << "\t"
             << net::DaysText(r.days) << "\n";
    return 0;
}
