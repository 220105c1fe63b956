/*
 * Runs one PostgreSQL server for the whole test program and hands out fresh databases on it. The
 * first Get calls Start, which creates a folder, runs initdb and pg_ctl there and then forks a
 * watchdog; later calls return the same result, success or failure. Tests then ask NewDatabase for
 * a URL that carries the random password and chosen port. Shutdown goes through the watchdog's
 * pipe: when its write end closes, the child stops the server and deletes the folder.
 */
#include "server/support/PgCluster.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <pqxx/pqxx>
#include <random>

#include "server/support/FreePort.h"
#include "support/Process.h"

namespace servertest {
namespace {

std::unique_ptr<CPgCluster> g_cluster;
std::string g_why;
bool g_tried = false;

std::string FindBin()
{
    std::error_code ec;
    // The order is the preference: with 14 and 16 both installed, 16 is taken. A version counts
    // only if it has both programs.
    for (const char* v : {"15", "16", "17", "14", "13"}) {
        std::string bin = std::string("/usr/lib/postgresql/") + v + "/bin";
        if (std::filesystem::exists(bin + "/initdb", ec) && std::filesystem::exists(bin + "/pg_ctl", ec))
            return bin;
    }
    return {};
}

// Two digits per byte, zero-padded, so 16 bytes give 32 characters.
std::string RandomHex(size_t bytes)
{
    std::random_device rd;
    std::string out;
    for (size_t i = 0; i < bytes; ++i) {
        char two[3];
        std::snprintf(two, sizeof two, "%02x", static_cast<unsigned>(rd() & 0xFF));
        out += two;
    }
    return out;
}

// argv run as the postgres user when we are root, else as ourselves.
testsupport::ProcessResult RunAsOwner(std::vector<std::string> argv)
{
    // The "--" ends runuser's own options, so that flags such as -D reach the command.
    if (geteuid() == 0) argv.insert(argv.begin(), {"/usr/sbin/runuser", "-u", "postgres", "--"});
    testsupport::ProcessOptions options;
    options.timeoutSeconds = 120;
    return testsupport::RunProcess(argv, options);
}

}  // namespace

CPgCluster* CPgCluster::Get()
{
    if (!g_tried) {
        // Set before the attempt, so a failed start is not repeated for each test and g_why keeps
        // its reason.
        g_tried = true;
        std::unique_ptr<CPgCluster> c(new CPgCluster());
        // On failure c is destroyed at the end of this block, which removes the partly built
        // folder.
        if (c->Start(g_why)) g_cluster = std::move(c);
        std::atexit([] { g_cluster.reset(); });
    }
    return g_cluster.get();
}

const std::string& CPgCluster::Why() { return g_why; }

bool CPgCluster::NotInstalled() { return FindBin().empty(); }

bool CPgCluster::Start(std::string& why)
{
    bin_ = FindBin();
    if (bin_.empty()) {
        why = "initdb and pg_ctl are not installed (scripts/deps installs postgresql)";
        return false;
    }
    char pattern[] = "/tmp/quillo-pg-XXXXXX";
    if (!mkdtemp(pattern)) {
        why = "no temporary folder";
        return false;
    }
    dir_ = pattern;
    // mkdtemp makes the folder accessible to its owner alone, so as root it must be handed over
    // before initdb can work in it.
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        if (!pg || chown(dir_.c_str(), pg->pw_uid, pg->pw_gid) != 0) {
            why = "no postgres user to own the cluster";
            return false;
        }
    }
    // Hex digits need no escaping in the URL that Url builds.
    password_ = RandomHex(16);
    port_ = FreeLoopbackPort();
    testsupport::WriteTextFile(dir_ + "/pw", password_ + "\n");
    if (geteuid() == 0) {
        const passwd* pg = getpwnam("postgres");
        chown((dir_ + "/pw").c_str(), pg->pw_uid, pg->pw_gid);
    }
    auto init = RunAsOwner({bin_ + "/initdb", "-D", dir_ + "/data", "-U", "quillo", "-E", "UTF8",
                            "--auth=scram-sha-256", "--pwfile=" + dir_ + "/pw", "--no-sync"});
    if (init.status != 0) {
        why = "initdb failed: " + init.err;
        return false;
    }
    // Durability is switched off for speed, since the data never outlives the run.
    std::string opts = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " + dir_ +
                       " -c fsync=off -c synchronous_commit=off -c max_connections=300"
                       // Statement counts, for the tests of round trips.
                       " -c shared_preload_libraries=pg_stat_statements";
    // pg_ctl gives up after 60 seconds, inside RunAsOwner's limit of 120, so its own error is the
    // one reported.
    auto start = RunAsOwner({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-o", opts, "-l",
                             dir_ + "/log", "-w", "-t", "60", "start"});
    running_ = start.status == 0;
    if (!running_) why = "pg_ctl start failed: " + start.err + testsupport::ReadTextFile(dir_ + "/log");
    if (running_) StartWatchdog();
    return running_;
}

// A child that waits for this process to end, however it ends (a crash included: the pipe
// closes with it), then stops the cluster and removes its folder.
void CPgCluster::StartWatchdog()
{
    std::string script = "cd / && ";
    if (geteuid() == 0) script += "/usr/sbin/runuser -u postgres -- ";
    // The semicolon before rm removes the folder even when the stop fails.
    script += bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1; rm -rf " + dir_;
    int fds[2];
    // Close-on-exec keeps programs started later from inheriting the write end, which would hold
    // the pipe open after this process has gone.
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    const char* argv[] = {"/bin/sh", "-c", script.c_str(), nullptr};
    pid_t pid = fork();
    if (pid == 0) {
        // The child must drop its own copy of the write end, or its read would never see the end
        // of the pipe.
        close(fds[1]);
        char byte;
        while (read(fds[0], &byte, 1) > 0) {
        }
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
    close(fds[0]);
    if (pid > 0) {
        watchdog_ = pid;
        watchdogPipe_ = fds[1];
    } else {
        close(fds[1]);
    }
}

CPgCluster::~CPgCluster()
{
    // Closing the pipe triggers the watchdog's script, and waitpid holds the exit until it has
    // finished. The code below serves a start that failed or a watchdog that could not be created.
    if (watchdog_ > 0) {
        close(watchdogPipe_);
        waitpid(watchdog_, nullptr, 0);
        return;
    }
    if (running_)
        RunAsOwner({bin_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"});
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

std::string CPgCluster::Url(const std::string& database) const
{
    return "postgresql://quillo:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + database;
}

// atoi stops at the end of the first line and gives 0 for empty text.
int CPgCluster::PostmasterPid() const
{
    // Its first line is the pid.
    return std::atoi(testsupport::ReadTextFile(dir_ + "/data/postmaster.pid").c_str());
}

std::string CPgCluster::NewDatabase()
{
    // Process 4242 gets t4242_1, then t4242_2.
    std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++databases_);
    pqxx::connection c(Url("postgres"));
    // CREATE DATABASE is refused inside a transaction block, hence nontransaction.
    pqxx::nontransaction w(c);
    w.exec("CREATE DATABASE " + w.quote_name(name));
    return Url(name);
}

}  // namespace servertest
