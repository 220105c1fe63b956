#include "cli/ServerCli.h"

#include <pthread.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <chrono>
#include <iostream>
#include <thread>

#include "auth/Authenticator.h"
#include "auth/PasswordHash.h"
#include "cli/TourCommands.h"
#include "cli/UserCommands.h"
#include "http/GamePortHandler.h"
#include "http/HttpServer.h"
#include "http/StatusPage.h"
#include "store/Database.h"

namespace {

// "HOST:PORT" with a port of 0..65535; an IPv6 address in brackets ("[::1]:8080") or bare
// ("::1:8080", split at the last colon).
bool SplitListen(const std::string& listen, std::string& host, int& port)
{
    size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    host = listen.substr(0, colon);
    if (host.front() == '[') {
        if (host.size() < 3 || host.back() != ']') return false;
        host = host.substr(1, host.size() - 2);
    }
    std::string digits = listen.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stoi(digits);
    return port <= 65535;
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

struct CServerCli::ServeOptions {
    std::string listen = "127.0.0.1:8080";
    size_t threads = 64;
};

int CServerCli::Run(int argc, char** argv)
{
    ServeOptions o;
    CLI::App app{"quillo-server: the Quillo tournament server and its administration"};
    app.require_subcommand(1);
    app.fallthrough();  // --db also after the subcommand
    app.add_option("--db", context_.db, "sqlite:PATH, postgresql://... or postgres://...")->capture_default_str();

    CLI::App* serve = app.add_subcommand("serve", "Answer the game on HTTP until SIGTERM/SIGINT");
    serve->add_option("--listen", o.listen, "HOST:PORT (port 0: any free port)")->capture_default_str();
    serve->add_option("--threads", o.threads, "connections served at once")
        ->check(CLI::Range(1, 1024))
        ->capture_default_str();

    CUserCommands users(context_);
    users.Register(app);
    CTourCommands tours(context_);
    tours.Register(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // --help and --version are successes; anything else CLI11 refuses is bad usage.
        return app.exit(e, context_.out, context_.err) == 0 ? CAdminContext::kDone : CAdminContext::kUsage;
    }
    if (!CPasswordHash::Init()) {
        context_.Error() << "libsodium cannot start\n";
        return CAdminContext::kFailed;
    }
    if (users.Chosen()) return users.Run();
    if (tours.Chosen()) return tours.Run();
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
    CAuthenticator auth;
    CGamePortHandler handler(*db, auth, CAdminContext::Now);
    CStatusPage page(*db, CAdminContext::Now);
    CHttpServer server(handler, page, o.threads);
    std::string error;
    if (!server.Bind(host, port, error)) {
        context_.Error() << error << "\n";
        return CAdminContext::kFailed;
    }
    const bool v6 = host.find(':') != std::string::npos;
    context_.out << "quillo-server: listening on " << (v6 ? "[" + host + "]" : host) << ":" << server.Port()
                 << std::endl;
    CSignalWatch watch(server);
    bool ok = server.Run();
    context_.out << "quillo-server: stopped" << std::endl;
    return ok ? 0 : 1;
}
