// The game in a real window on an X server of the test's own (Xvfb on a display it picks
// itself): the window carries the program's icon and the class the menu entry names, and it
// opens at the largest whole scale that fits the screen.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"

// Starts an X server and then the game as child processes, for two screen sizes in turn, and
// inspects the game's window from outside with xwininfo and xprop. StartServer yields the display
// name that the game and both tools need, so it has to come first. FindWindow then gives the
// window id that xprop is asked about. The window and its icon are waited for by polling with a
// limit, so a start that hangs fails the test instead of blocking it.
extern char** environ;

using testsupport::CTempDir;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::RunProcess;

namespace {
// A process the test starts and ends by its pid: terminated, then killed if it lingers.
class CSpawned {
public:
    // argv must not be empty, since args[0] names the program. The pointer arrays borrow the
    // strings' own buffers, which is enough because the child has its own copy once posix_spawnp
    // returns.
    CSpawned(const std::vector<std::string>& argv, const std::vector<std::string>& env, int stdoutFd = -1)
    {
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        std::vector<std::string> envStrings;
        for (char** e = environ; *e; ++e) envStrings.emplace_back(*e);
        envStrings.insert(envStrings.end(), env.begin(), env.end());
        std::vector<char*> envp;
        // Pointers are taken after envStrings is complete, as a later insertion could move the
        // strings and leave them dangling.
        for (const std::string& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (stdoutFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdoutFd, 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~CSpawned() { End(); }
    // Says that the spawn succeeded and End has not run; a child that exited by itself still
    // counts.
    bool Running() const { return pid_ > 0; }
    void End()
    {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        // Waits about 5 s. waitpid gives 0 while the child lives; once this loop has reaped it,
        // the call below returns -1 and SIGKILL is skipped.
        for (int i = 0; i < 50 && waitpid(pid_, nullptr, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (waitpid(pid_, nullptr, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        // Makes a second End, such as the destructor's after an explicit call, do nothing instead
        // of signalling a pid the system may have reused.
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Xvfb tells the display it took on a pipe; empty when it did not start within 10 s.
std::string StartServer(std::unique_ptr<CSpawned>& server, const std::string& screen)
{
    int fds[2];
    if (pipe(fds) != 0) return {};
    server = std::make_unique<CSpawned>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten",
                                 "tcp"},
        std::vector<std::string>{});
    close(fds[1]);
    std::string number;
    char c;
    // Without this, a read on the empty pipe would block and the time limit below would not hold.
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
    // The newline marks the number as complete: "12" may arrive in pieces, and stopping at "1"
    // would name another display.
    for (int i = 0; i < 100 && (number.empty() || number.back() != '\n'); ++i) {
        while (read(fds[0], &c, 1) == 1) number += c;
        if (number.empty() || number.back() != '\n') std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(fds[0]);
    if (number.empty() || number.back() != '\n') return {};
    number.pop_back();
    return ":" + number;
}

ProcessResult X(const std::string& display, std::vector<std::string> argv)
{
    ProcessOptions o;
    o.setEnv = {"DISPLAY=" + display};
    o.timeoutSeconds = 10;
    return RunProcess(argv, o);
}

// The id and "WIDTHxHEIGHT" of the top-level window titled Quillo; empty until it exists.
std::pair<std::string, std::string> FindWindow(const std::string& display)
{
    const ProcessResult tree = X(display, {"xwininfo", "-root", "-tree"});
    for (size_t at = 0; (at = tree.out.find("\"Quillo\"", at)) != std::string::npos; ++at) {
        // With no newline before the match, rfind gives npos, and adding 1 wraps to 0, the start
        // of the output.
        const size_t lineStart = tree.out.rfind('\n', at) + 1;
        const size_t lineEnd = tree.out.find('\n', at);
        const std::string line = tree.out.substr(lineStart, lineEnd - lineStart);
        const size_t id = line.find("0x");
        // Two spaces and the geometry follow the class in parentheses. In ("quillo" "quillo")
        // 960x720+0+0, size is the first of those spaces, size + 2 is the "9", and the cut at '+'
        // leaves 960x720.
        const size_t size = line.find(' ', line.find(')', at - lineStart) + 1);
        if (id == std::string::npos || size == std::string::npos) continue;
        std::string dims = line.substr(size + 2);
        dims = dims.substr(0, dims.find('+'));
        return {line.substr(id, line.find(' ', id) - id), dims};
    }
    return {};
}
}  // namespace

TEST(RealWindow, CarriesItsIconAndClassAndFitsTheScreen)
{
    struct Case {
        const char* screen;
        const char* window;
    };
    // For a 320 x 240 picture, 1024 x 768 holds scale 3 (960 x 720) but not 4, which is 1280 wide;
    // 1920 x 1080 holds 4 (1280 x 960) but not 5, which is 1200 high.
    const Case cases[] = {{"1024x768x24", "960x720"}, {"1920x1080x24", "1280x960"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Declared before the game so that, when an ASSERT returns early, the game is ended first
        // and its display last.
        std::unique_ptr<CSpawned> server;
        const std::string display = StartServer(server, c.screen);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        CTempDir dir;
        CSpawned game({QUILLO_BINARY, "--store", dir.File("registry.sqlite")},
                      {"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy", "HOME=" + dir.Path(),
                       "XDG_DATA_HOME=" + dir.File("xdg")});
        ASSERT_TRUE(game.Running());
        std::pair<std::string, std::string> window;
        for (int i = 0; i < 100 && window.first.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            window = FindWindow(display);
        }
        ASSERT_FALSE(window.first.empty()) << "no window appeared";
        EXPECT_EQ(window.second, c.window);
        // The icon is set just after the window appears.
        ProcessResult props;
        for (int i = 0; i < 50; ++i) {
            props = X(display, {"xprop", "-id", window.first, "WM_CLASS", "_NET_WM_ICON"});
            // Looks for an icon of whatever size, so a wrong one ends the wait at once and fails
            // the check below.
            if (props.out.find("Icon (") != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        EXPECT_NE(props.out.find("WM_CLASS(STRING) = \"quillo\", \"quillo\""), std::string::npos) << props.out;
        EXPECT_NE(props.out.find("Icon (64 x 64)"), std::string::npos) << props.out.substr(0, 200);
        game.End();
        server->End();
    }
}
