#pragma once
// A quillo-server process for a test: `serve` on 127.0.0.1 at a port the server picks itself
// (--listen 127.0.0.1:0), which it reports on its first line. Stop sends SIGTERM and waits for
// the exit; the destructor kills a server still running, by its pid.
#include <string>
#include <vector>

namespace servertest {

class CServerProcess {
public:
    // Starts `quillo-server --db URL serve --listen 127.0.0.1:0 EXTRA...`; its standard error
    // goes to `errorFile` when one is named (else to the test's).
    CServerProcess(const std::string& dbUrl, const std::vector<std::string>& extra = {},
                   const std::string& errorFile = {});
    ~CServerProcess();
    CServerProcess(const CServerProcess&) = delete;
    CServerProcess& operator=(const CServerProcess&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    int Pid() const { return pid_; }
    std::string Url() const;  // http://127.0.0.1:PORT/kevor/kvGamePort.jsp
    // SIGTERM, then the exit status (-1 when it did not end within `seconds`).
    int Stop(int seconds = 20);
    // What the server wrote to standard output after its first line, once it has ended.
    std::string Output();

private:
    int pid_ = -1;
    int out_ = -1;
    int port_ = 0;
    std::string output_;
};

// Runs `quillo-server ARGS` to its end with `input` on standard input.
struct AdminResult {
    int status;
    std::string out, err;
};
AdminResult RunAdmin(const std::vector<std::string>& args, const std::string& input = {});

}  // namespace servertest
