/*
 * Starts programs behind the timeout command and reduces their end to one status number.
 * RunProcess() uses files for all three streams, so much output cannot block the program on a full
 * pipe while the test waits. CChildProcess keeps two pipes open instead, for a test that writes
 * and reads in turn, then closes the input and waits.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <utility>

extern char** environ;

namespace testsupport {
namespace {

std::vector<std::string> Environment(const ProcessOptions& options)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool drop = false;
        for (const std::string& u : options.unsetEnv) drop = drop || u == name;
        // Whole names are compared: "TZ=UTC" replaces an inherited TZ but leaves TZDIR. A name in
        // both lists ends up set.
        for (const std::string& s : options.setEnv) drop = drop || s.substr(0, s.find('=')) == name;
        if (!drop) env.push_back(entry);
    }
    for (const std::string& s : options.setEnv) env.push_back(s);
    return env;
}

// The result points into `strings`, which must stay alive and unchanged until the spawn; the null
// marks the list's end.
std::vector<char*> Pointers(std::vector<std::string>& strings)
{
    std::vector<char*> p;
    for (std::string& s : strings) p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

std::vector<std::string> WithTimeout(const std::vector<std::string>& argv, int seconds)
{
    // A program that outlives the first signal gets SIGKILL five seconds later, so a limit of 60
    // can take 65.
    std::vector<std::string> full = {"/usr/bin/timeout", "-k", "5", std::to_string(seconds)};
    full.insert(full.end(), argv.begin(), argv.end());
    return full;
}

int Status(int raw)
{
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return -1;
}
}  // namespace

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options)
{
    CTempDir io;
    WriteTextFile(io.File("in"), options.input);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, io.File("in").c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, io.File("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, io.File("err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    std::vector<std::string> args = WithTimeout(argv, options.timeoutSeconds);
    std::vector<std::string> env = Environment(options);
    std::vector<char*> argp = Pointers(args), envp = Pointers(env);
    pid_t pid = -1;
    ProcessResult result;
    // A failed spawn leaves the status at -1 and both outputs empty.
    if (posix_spawn(&pid, argp[0], &actions, nullptr, argp.data(), envp.data()) == 0) {
        int raw = 0;
        waitpid(pid, &raw, 0);
        result.status = Status(raw);
    }
    posix_spawn_file_actions_destroy(&actions);
    result.out = ReadTextFile(io.File("out"));
    result.err = ReadTextFile(io.File("err"));
    return result;
}

CChildProcess::CChildProcess(const std::vector<std::string>& argv, int timeoutSeconds,
                             const std::string& errorsPath)
{
    int toChild[2], fromChild[2];
    // Close-on-exec keeps the test's pipe ends out of the children: one holding the write end of
    // its own input would never see it end. The dup2 copies on 0 and 1 lose the flag and stay
    // open.
    if (pipe2(toChild, O_CLOEXEC) != 0 || pipe2(fromChild, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    if (!errorsPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> args = WithTimeout(argv, timeoutSeconds);
    std::vector<char*> argp = Pointers(args);
    if (posix_spawn(&pid_, argp[0], &actions, nullptr, argp.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    // If the test kept the output's write end open, ReadLine() would wait for ever once the child
    // is gone.
    close(toChild[0]);
    close(fromChild[1]);
    in_ = toChild[1];
    out_ = fromChild[0];
}

CChildProcess::~CChildProcess()
{
    CloseInput();
    if (pid_ > 0) Wait();
    if (out_ >= 0) close(out_);
}

void CChildProcess::Send(const std::string& text)
{
    if (in_ >= 0 && write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        CloseInput();
}

std::string CChildProcess::ReadLine()
{
    for (;;) {
        const size_t nl = buffered_.find('\n');
        if (nl != std::string::npos) {
            // One read can bring more than a line: of "ok", a newline and "no", this returns "ok"
            // and keeps "no" for the next call.
            std::string line = buffered_.substr(0, nl);
            buffered_.erase(0, nl + 1);
            return line;
        }
        char buf[256];
        const ssize_t n = read(out_, buf, sizeof buf);
        // At the end an unfinished last line is handed out once, then empty strings.
        if (n <= 0) return std::exchange(buffered_, {});
        buffered_.append(buf, static_cast<size_t>(n));
    }
}

void CChildProcess::CloseInput()
{
    if (in_ >= 0) close(in_);
    in_ = -1;
}

int CChildProcess::Wait()
{
    if (pid_ <= 0) return -1;
    int raw = 0;
    waitpid(pid_, &raw, 0);
    // Forgetting the pid makes a second call return -1 instead of waiting for a process already
    // collected.
    pid_ = -1;
    return Status(raw);
}

// The negative pid addresses the whole group; the single kill covers the moment before the wrapper
// has formed it.
int CChildProcess::Kill()
{
    if (pid_ <= 0) return -1;
    // The timeout wrapper leads a process group of its own with the program in it.
    if (kill(-pid_, SIGKILL) != 0) kill(pid_, SIGKILL);
    return Wait();
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteTextFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of the statement, so a child started next reads the
    // full text.
    std::ofstream(path, std::ios::binary) << text;
}

}  // namespace testsupport
