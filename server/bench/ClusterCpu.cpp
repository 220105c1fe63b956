/*
 * Adds up clock ticks from the stat files in /proc, first the postmaster's, then those of its
 * direct children found by scanning the folder, and turns the sum into seconds.
 */
#include "bench/ClusterCpu.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProcStat {
    int parent = 0;
    double ticks = 0;  // own user + system, and that of reaped children
};

bool ReadStat(const std::string& pid, ProcStat& out)
{
    std::ifstream in("/proc/" + pid + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    // The name may itself hold spaces or parentheses, so fields are counted from the last closing
    // one.
    const size_t name = stat.rfind(')');
    if (name == std::string::npos) return false;
    // After the name: state (3), ppid (4), ... utime (14), stime, cutime, cstime (17).
    std::istringstream fields(stat.substr(name + 2));
    std::string state;
    fields >> state >> out.parent;
    std::string skip;
    // Skips the nine fields 5 to 13, which leaves utime as the next one read.
    for (int field = 5; field < 14; ++field) fields >> skip;
    double user = 0, system = 0, childUser = 0, childSystem = 0;
    fields >> user >> system >> childUser >> childSystem;
    out.ticks = user + system + childUser + childSystem;
    return bool(fields);
}

}  // namespace

double ClusterCpuSeconds(int postmasterPid)
{
    ProcStat postmaster;
    if (postmasterPid <= 0 || !ReadStat(std::to_string(postmasterPid), postmaster)) return 0;
    double ticks = postmaster.ticks;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string pid = entry.path().filename().string();
        if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
        ProcStat child;
        // A process can end between the listing and this read; ReadStat then fails and it is left
        // out.
        if (ReadStat(pid, child) && child.parent == postmasterPid) ticks += child.ticks;
    }
    // At 100 ticks per second, 250 ticks give 2.5.
    return ticks / double(sysconf(_SC_CLK_TCK));
}
