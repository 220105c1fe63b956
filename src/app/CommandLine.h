#pragma once
// Options of the quillo command line. Parse() never exits the process: it reports what the
// caller should do (run, or stop with a status after --help, --version or a bad option).
#include <cstdint>
#include <optional>
#include <string>

struct CommandLine {
    int scale = 0;  // 0: the largest that fits the display
    bool fullscreen = false;
    bool autoPause = true;
    std::string store;      // empty: $QUILLO_STORE, else the XDG default
    std::string resources;  // empty: $QUILLO_RESOURCES, else installed, else the source tree
    std::string server;     // empty: $QUILLO_SERVER, else string 302
    std::string caFile;     // empty: $QUILLO_CA_FILE, else only the system's authorities
    bool headless = false;
    std::string script;     // "-" reads standard input
    static constexpr int64_t kMaxNow = int64_t{1} << 40;
    std::optional<int64_t> now;  // pinned local time (seconds since 1970, 0..kMaxNow) for headless runs
    uint32_t startTick = 1000000;

    // nullopt: go on and run. Otherwise the process exit status; text for the user has been
    // written to out (help, version) or err (one line for a bad option).
    std::optional<int> Parse(int argc, char** argv, std::string& out, std::string& err);
};
