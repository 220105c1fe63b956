/*
 * Starts the server as a child process with its standard output on a pipe, and learns the port
 * from the first line. The constructor returns once that line has come, the pipe has closed or 30
 * seconds have passed, and a port of 0 then marks a failed start. Stop ends and reaps the child,
 * after which Output can read the rest of the pipe.
 */
#include "server/support/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/Process.h"

extern char** environ;

namespace servertest {
namespace {

// One line from `fd`, waiting at most `ms`.
std::string ReadLine(int fd, int ms)
{
    std::string line;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        // One byte at a time, so nothing after the newline is taken from the pipe and the rest is
        // left for Output.
        char c;
        if (read(fd, &c, 1) != 1 || c == '\n') break;
        line += c;
    }
    return line;
}

}  // namespace

CServerProcess::CServerProcess(const std::string& dbUrl, const std::vector<std::string>& extra,
                               const std::string& errorFile)
{
    std::vector<std::string> args = {QUILLO_SERVER_BINARY, "--db", dbUrl, "serve", "--listen", "127.0.0.1:0"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which must not change until the spawn.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The duplicate on descriptor 1 does not carry O_CLOEXEC, so it alone survives into the
    // server.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, reads see the end of the pipe once the server has gone.
    close(pipeFds[1]);
    out_ = pipeFds[0];
    std::string first = ReadLine(out_, 30000);
    const std::string marker = "listening on 127.0.0.1:";
    size_t at = first.find(marker);
    if (at != std::string::npos) port_ = std::stoi(first.substr(at + marker.size()));
}

CServerProcess::~CServerProcess()
{
    // Stop returns -1 when the server outlasts the wait, and only then is it killed.
    if (pid_ > 0 && Stop() < 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
}

std::string CServerProcess::Url() const
{
    return "http://127.0.0.1:" + std::to_string(port_) + "/kevor/kvGamePort.jsp";
}

int CServerProcess::Stop(int seconds)
{
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    for (int waited = 0; waited < seconds * 100; ++waited) {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) == pid_) {
            // The child is reaped, so its pid may be reused; clearing it keeps the destructor from
            // signalling another process.
            pid_ = -1;
            // A death by signal is reported as 128 plus its number, so SIGKILL (9) gives 137.
            return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// Blocks until the pipe closes, so call it after Stop. The text is kept, and a later call returns
// it again.
std::string CServerProcess::Output()
{
    char buf[4096];
    ssize_t n;
    while (out_ >= 0 && (n = read(out_, buf, sizeof buf)) > 0) output_.append(buf, static_cast<size_t>(n));
    return output_;
}

AdminResult RunAdmin(const std::vector<std::string>& args, const std::string& input)
{
    std::vector<std::string> argv = {QUILLO_SERVER_BINARY};
    argv.insert(argv.end(), args.begin(), args.end());
    testsupport::ProcessOptions options;
    options.input = input;
    testsupport::ProcessResult r = testsupport::RunProcess(argv, options);
    return {r.status, r.out, r.err};
}

}  // namespace servertest
