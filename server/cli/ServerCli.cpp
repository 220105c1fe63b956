#include "cli/ServerCli.h"

#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "auth/Authenticator.h"
#include "auth/PasswordHash.h"
#include "cli/ResultCommands.h"
#include "cli/TourCommands.h"
#include "cli/UserCommands.h"
#include "http/AccessLog.h"
#include "http/GamePortHandler.h"
#include "http/HttpServer.h"
#include "http/Router.h"
#include "http/ServerMetrics.h"
#include "http/ServerRoutes.h"
#include "http/WorkPool.h"
#include "site/Site.h"
#include "store/Database.h"

namespace {

// "HOST:PORT" with a port of 0..65535; an IPv6 address in brackets ("[::1]:8080") or bare
// ("::1:8080", split at the last colon).
bool SplitListen(const std::string& listen, std::string& host, int& port)
{
    // The last colon splits, so "::1:8080" gives host "::1" and port 8080. An empty host, as in
    // ":8080", is refused.
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    if (host.front() == '[') {
        // Three characters are the least that leave something between the brackets: "[]" is
        // refused, "[::1]" becomes "::1".
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    std::string digits = listen.substr(colon + 1);
    // At most five digits reach std::stoi, so it cannot overflow or throw; 99999 still passes here
    // and fails the range test below. Signs and spaces are refused too.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
}

// The cores this process may run on (taskset, a cpuset), not all the machine has.
size_t Cores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return size_t(CPU_COUNT(&set));
    unsigned n = std::thread::hardware_concurrency();
    return n == 0 ? 2 : n;
}

// Every connection is a descriptor: take what the hard limit allows, keeping some for files.
size_t RaiseDescriptorLimit()
{
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        // A process may raise its soft limit up to the hard one without privileges. The limit is
        // read again because setrlimit can fail, and the caller needs the value in force.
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
              // The wait ends after 100 ms even without a signal, so done_ is looked at again and
              // the join in the destructor stays short.
              timespec wait{0, 100 * 1000 * 1000};
              bool signalled = false;
              // Stop is asked again until the server has ended: a signal that comes before
              // the server runs would otherwise be lost.
              while (!done_) {
                  if (signalled) {
                      server.Stop();
                      std::this_thread::sleep_for(std::chrono::milliseconds(100));
                  } else {
                      // sigtimedwait returns the signal's number, or -1 on a timeout, so only a
                      // signal that arrived sets the flag.
                      signalled = sigtimedwait(&set, nullptr, &wait) > 0;
                  }
              }
          })
    {
    }
    ~CSignalWatch()
    {
        // The thread uses this object and the server by reference, so it must have ended before
        // either goes away.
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
    // Declared before thread_, so it is initialised before the thread starts to read it.
    std::atomic<bool> done_{false};
    std::thread thread_;
};

}  // namespace

// Filled by the parser in Run and read by Serve. A 0 in threads or ioThreads can only mean that
// the option was not given, since the range checks start at 1.
struct CServerCli::ServeOptions {
    std::string listen = "127.0.0.1:8080";
    size_t threads = 0;     // database workers; 0: twice the cores, at most 64
    size_t ioThreads = 0;   // 0: the cores
    size_t queue = 1024;
    size_t hashThreads = CAuthenticator::kDefaultHashThreads;
    size_t hashQueue = CAuthenticator::kDefaultHashQueue;
    size_t maxConnections = 10000;
    bool accessLog = true;
    std::string tlsCert, tlsKey;
};

int CServerCli::Run(int argc, char** argv)
{
    ServeOptions o;
    CLI::App app{"quillo-server: the Quillo tournament server and its administration"};
    // Exactly one subcommand must be given, which lets the end of Run treat Serve as the one case
    // left.
    app.require_subcommand(1);
    app.fallthrough();  // --db also after the subcommand
    // From the environment too, so a PostgreSQL URL (with PGPASSWORD or ~/.pgpass for its
    // password) need not show on the command line.
    app.add_option("--db", context_.db, "sqlite:PATH, postgresql://... or postgres://...")
        ->envname("QUILLO_SERVER_DB")
        ->capture_default_str();

    CLI::App* serve = app.add_subcommand("serve", "Answer the game on HTTP until SIGTERM/SIGINT");
    serve->add_option("--listen", o.listen, "HOST:PORT (port 0: any free port)")->capture_default_str();
    serve->add_option("--threads", o.threads, "database workers (default: twice the cores, at most 64)")
        ->check(CLI::Range(1, 1024));
    serve->add_option("--io-threads", o.ioThreads, "threads that own the connections (default: the cores)")
        ->check(CLI::Range(1, 256));
    serve->add_option("--queue", o.queue, "requests waiting for a worker before SERVER_BUSY")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    serve->add_option("--hash-threads", o.hashThreads, "password checks at once (64 MiB each)")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
    serve->add_option("--hash-queue", o.hashQueue, "password checks waiting before SERVER_BUSY")
        ->check(CLI::Range(1, 100000))
        ->capture_default_str();
    serve->add_option("--max-connections", o.maxConnections, "open connections; past it the oldest idle one closes")
        ->check(CLI::Range(1, 1000000))
        ->capture_default_str();
    // The leading ! makes the flag store false, so giving it turns accessLog off.
    serve->add_flag("!--no-access-log", o.accessLog, "no line per request on standard error");
    auto* cert = serve->add_option("--tls-cert", o.tlsCert, "serve HTTPS with this PEM certificate chain")
                     ->option_text("FILE");
    auto* key = serve->add_option("--tls-key", o.tlsKey, "the certificate's PEM private key")->option_text("FILE");
    // Either option without the other is a usage error, so Serve need only look at tlsCert.
    cert->needs(key);
    key->needs(cert);

    // The three groups bind options to their own fields, so they must be registered before parse
    // and outlive it.
    CUserCommands users(context_);
    users.Register(app);
    CTourCommands tours(context_);
    tours.Register(app);
    CResultCommands results(context_);
    results.Register(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version are successes; anything else CLI11 refuses is bad usage.
        return app.exit(e, context_.out, context_.err) == 0 ? CAdminContext::kDone : CAdminContext::kUsage;
    }
    // This comes after parsing, so --help does not depend on it, and before the commands, which
    // hash passwords and draw random seeds.
    if (!CPasswordHash::Init()) {
        context_.Error() << "libsodium cannot start\n";
        return CAdminContext::kFailed;
    }
    if (users.Chosen()) return users.Run();
    if (tours.Chosen()) return tours.Run();
    if (results.Chosen()) return results.Run();
    return Serve(o);
}

int CServerCli::Serve(const ServeOptions& o)
{
    std::string host;
    int port = 0;
    if (!SplitListen(o.listen, host, port)) {
        context_.Error() << "--listen wants HOST:PORT or [IPv6]:PORT\n";
        return CAdminContext::kUsage;
    }
    sigset_t signals = CSignalWatch::Signals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    std::unique_ptr<CDatabase> db = context_.OpenAndMigrate();
    if (!db) return CAdminContext::kFailed;
    CWorkPool work(o.threads ? o.threads : std::min<size_t>(2 * Cores(), 64), o.queue);
    CAuthenticator auth(o.hashThreads, o.hashQueue);
    CGamePortHandler handler(*db, auth, work, CAdminContext::Now);
    CSite site(*db, CAdminContext::Now);
    CServerMetrics metrics;
    CRouter router;
    CServerRoutes::Add(router, handler, *db, metrics);
    site.AddRoutes(router);
    HttpLimits limits;
    // Leave descriptors for the database, its side files and the listening socket.
    limits.maxConnections = std::min(o.maxConnections, RaiseDescriptorLimit() - std::min<size_t>(256, RaiseDescriptorLimit() / 2));
    CAccessLog log(o.accessLog);
    CHttpServer server(router, work, metrics, log, o.ioThreads ? o.ioThreads : Cores(), limits);
    metrics.AddGauges([&server, &work, &auth] {
        return std::vector<CServerMetrics::Gauge>{
            {"quillo_open_connections", "Open client connections.", double(server.OpenConnections())},
            {"quillo_work_queue_depth", "Requests waiting for a database worker.", double(work.Queued())},
            {"quillo_work_busy", "Database workers at work.", double(work.Busy())},
            {"quillo_hash_queue_depth", "Password checks waiting for the hash pool.", double(auth.HashPool().Queued())},
            {"quillo_hash_busy", "Password checks running.", double(auth.HashPool().Busy())},
            {"quillo_hash_delayed", "Password checks the throttle delays.", double(auth.Delayed())},
        };
    });
    std::string error;
    if (!o.tlsCert.empty() && !server.EnableTls(o.tlsCert, o.tlsKey, error)) {
        context_.Error() << error << "\n";
        return CAdminContext::kFailed;
    }
    if (!server.Bind(host, port, error)) {
        context_.Error() << error << "\n";
        return CAdminContext::kFailed;
    }
    const bool v6 = host.find(':') != std::string::npos;
    context_.out << "quillo-server: listening on " << (v6 ? "[" + host + "]" : host) << ":" << server.Port()
                 << std::endl;
    bool ok = false;
    {
        CSignalWatch watch(server);
        ok = server.Run();
    }
    // The jobs still queued, and results still being written, answer into closed
    // connections; they must end before the server.
    auth.Stop();
    work.Stop();
    handler.Stop();
    context_.out << "quillo-server: stopped" << std::endl;
    return ok ? 0 : 1;
}
