#pragma once
// Running the built game from tests: a child process with its own environment changes, standard
// input from a string, and standard output and error captured. Every run goes through
// coreutils' timeout so a hanging child fails the test instead of stalling it.
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct ProcessResult {
    int status = -1;  // exit status; 128 + signal when killed; 124 when timed out
    std::string out;
    std::string err;
};

struct ProcessOptions {
    std::string input;                  // standard input
    std::vector<std::string> unsetEnv;  // names removed from the environment
    std::vector<std::string> setEnv;    // NAME=VALUE entries added
    int timeoutSeconds = 60;
};

ProcessResult RunProcess(const std::vector<std::string>& argv, const ProcessOptions& options = {});

// A child whose standard input and output stay connected to the test, for conversations.
class CChildProcess {
public:
    // Its standard error goes to the test's, or into the file `errorsPath` when given.
    explicit CChildProcess(const std::vector<std::string>& argv, int timeoutSeconds = 60,
                           const std::string& errorsPath = {});
    ~CChildProcess();
    void Send(const std::string& text);
    // One line of its standard output without the newline; empty at its end.
    std::string ReadLine();
    void CloseInput();
    int Wait();
    // Kills it at once (SIGKILL, the timeout wrapper with it) and waits for it.
    int Kill();

private:
    int pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    std::string buffered_;
};

// A fresh temporary folder, removed with everything in it when the object goes.
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);

}  // namespace testsupport
