// The whole process: a headless start of the built game to the menu (`until-screen 1`, then
// `quit`), as every end-to-end test and bot run pays it, timed from spawn to exit. Each start is
// paired with two outside anchors started right after it, so a drifting machine load moves all
// three: the same program's `--version` (its libraries mapped, none of the game run) and
// /bin/true (the cost of a process at all). One start per iteration; run with repetitions and
// quote the medians:
//   quillo_bench --benchmark_filter=Startup --benchmark_repetitions=30
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "support/TempDir.h"

extern char** environ;

namespace {

struct Run {
    bool ok = false;
    double wallMs = 0;
    double cpuMs = 0;  // user + system of the child
};

// The environment without SDL_AUDIODRIVER: a headless run then opens no audio device, as in the
// tests.
std::vector<char*> QuietEnvironment()
{
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) env.push_back(*e);
    env.push_back(nullptr);
    return env;
}

double Ms(const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; }

Run Start(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> env = QuietEnvironment();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    Run run;
    pid_t pid = -1;
    const auto start = std::chrono::steady_clock::now();
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) {
        int status = 0;
        rusage usage{};
        if (wait4(pid, &status, 0, &usage) == pid) {
            run.wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            run.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
            run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

void BM_StartupHeadlessToMenu(benchmark::State& state)
{
    testsupport::CTempDir dir;
    std::ofstream(dir.File("menu.txt")) << "until-screen 1 5000\nquit\n";
    const std::vector<std::string> game = {QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"),
                                           "--script", dir.File("menu.txt")};
    const std::vector<std::string> version = {QUILLO_BINARY, "--version"};
    const std::vector<std::string> nothing = {"/bin/true"};
    // The first start makes the store; the measured ones find it, as a returning player does.
    if (!Start(game).ok) state.SkipWithError("the game did not reach the menu");
    double cpu = 0, versionWall = 0, trueWall = 0, ratio = 0;
    for (auto _ : state) {
        const Run g = Start(game), v = Start(version), t = Start(nothing);
        if (!g.ok || !v.ok || !t.ok) {
            state.SkipWithError("a start failed");
            break;
        }
        state.SetIterationTime(g.wallMs / 1e3);
        cpu += g.cpuMs;
        versionWall += v.wallMs;
        trueWall += t.wallMs;
        ratio += g.wallMs / v.wallMs;
    }
    using benchmark::Counter;
    state.counters["cpu_ms"] = Counter(cpu, Counter::kAvgIterations);
    state.counters["version_ms"] = Counter(versionWall, Counter::kAvgIterations);
    state.counters["true_ms"] = Counter(trueWall, Counter::kAvgIterations);
    state.counters["x_version"] = Counter(ratio, Counter::kAvgIterations);
}
BENCHMARK(BM_StartupHeadlessToMenu)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
