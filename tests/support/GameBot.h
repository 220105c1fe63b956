#pragma once
// A bot that plays the built game headless over "--script -": it reads a dump, chooses a drop
// that fits (turning the piece in the preview first when needed) and taps it. The game runs on
// its own store in the given folder, with HOME and XDG_DATA_HOME pointed there too and local time in UTC.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/Process.h"

namespace testsupport {

class CGameBot {
public:
    // `extraArgs` go to the game after the store and script options, `extraEnv` (NAME=VALUE)
    // into its environment; its standard error into `errorsPath` when given.
    explicit CGameBot(const CTempDir& dir, const std::vector<std::string>& extraArgs = {},
                      const std::vector<std::string>& extraEnv = {}, const std::string& errorsPath = {});
    ~CGameBot();
    CGameBot(const CGameBot&) = delete;
    CGameBot& operator=(const CGameBot&) = delete;

    // One script command; true when the game answered "ok".
    bool Cmd(const std::string& line);
    // The current scene's dump; null JSON when the command failed.
    nlohmann::json Dump();
    // From the splash through the menu's Start button to the first level.
    bool ToGame();
    // One drop, then settleMs of game time; false when nothing fits or the game has left the
    // screen. With `seekBursts` it prefers a drop that completes a block (and so scores), else one
    // that bursts nothing. A settle time of 1 stops at the first frame after the drop.
    bool Play(const nlohmann::json& dump, bool seekBursts = false, int settleMs = 100);
    // Plays until nothing fits and answers the dump that shows "No more moves!" (null JSON when
    // it never came). With `scoreFirst` it bursts until the score is above 0, then avoids bursts.
    nlohmann::json PlayUntilStuck(bool scoreFirst = false);
    // Sends commands without waiting for their answers.
    void Send(const std::string& lines) { child_.Send(lines); }
    // Ends the game at once, as a crash or a power cut would.
    int Kill() { return child_.Kill(); }
    // The last answer line.
    const std::string& Last() const { return last_; }

private:
    const CTempDir& dir_;
    CChildProcess child_;
    std::string last_;
};

// Where a test writes its shots: the folder QUILLO_SHOTS names (kept for a look), else `dir`.
std::string ShotFolder(const CTempDir& dir);

// Whether a visible element of the dump shows exactly this text.
bool Shows(const nlohmann::json& dump, const std::string& text);

}  // namespace testsupport
