/*
 * Plays the game over its script channel, one command and one answer line at a time. Dump() has
 * the game write its state to a file and parses it; Play() searches that state for a drop and
 * turns it into taps. A dump goes stale with the first tap, so PlayUntilStuck() takes a new one
 * each round.
 */
#include "support/GameBot.h"

#include <cstdlib>

#include <optional>

#include "rules/PieceTable.h"
#include "support/HeadlessGame.h"

namespace testsupport {
namespace {
using Board = std::vector<std::string>;  // rows top first, 'o' occupied

// A bot's whole run, under ThreadSanitizer on a loaded two-core machine too (ctest allows 300 s).
constexpr int kBotTimeoutSeconds = 180;

struct Drop {
    int turns = 0;  // taps on the preview first
    int col = 0;
    int row = 0;
};

std::vector<std::string> BotArgs(const CTempDir& dir, const std::vector<std::string>& extraArgs,
                                 const std::vector<std::string>& extraEnv)
{
    // Without SDL_AUDIODRIVER the run opens no audio device: nobody listens.
    std::vector<std::string> argv = {"env", "-u", "SDL_AUDIODRIVER", "HOME=" + dir.Path(),
                                     "XDG_DATA_HOME=" + dir.File("xdg"), "TZ=UTC"};
    // These come after the defaults, so a NAME given here overrides them, and before the binary,
    // since env takes the first word without '=' as the program.
    argv.insert(argv.end(), extraEnv.begin(), extraEnv.end());
    argv.insert(argv.end(), {QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"), "--script", "-"});
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    return argv;
}

bool Fits(const Board& board, int piece, int rotation, int col, int row)
{
    const PieceGrid& grid = PieceGridOf(piece, rotation);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            if (grid[i][j] == kPieceEmpty) continue;
            // Index 2 is the grid's centre: at col 0 a filled cell with j = 1 lands on column -1
            // and rules the drop out, while empty cells may overhang the edge.
            const int c = col + j - 2, r = row + i - 2;
            if (c < 0 || c > 7 || r < 0 || r > 5 || board[r][c] == 'o') return false;
        }
    return true;
}

// Works on its own copy of the board and writes without bounds checks, so call it only after
// Fits() accepted the same drop.
bool CompletesABlock(Board board, int piece, int rotation, int col, int row)
{
    const PieceGrid& grid = PieceGridOf(piece, rotation);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (grid[i][j] != kPieceEmpty) board[row + i - 2][col + j - 2] = 'o';
    // A 3x3 block has 6 x 4 = 24 possible top left corners on the 8 x 6 board.
    for (int c0 = 0; c0 < 6; ++c0)
        for (int r0 = 0; r0 < 4; ++r0) {
            bool full = true;
            for (int c = c0; c < c0 + 3; ++c)
                for (int r = r0; r < r0 + 3; ++r) full = full && board[r][c] == 'o';
            if (full) return true;
        }
    return false;
}

// The first drop whose bursting is as wished, else the first that fits; none when nothing fits.
std::optional<Drop> Choose(const Board& board, int piece, int rotation, bool seekBursts)
{
    std::optional<Drop> any;
    for (int turns = 0; turns < 4; ++turns) {
        const int r = (rotation + turns) % 4;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 8; ++col) {
                if (!Fits(board, piece, r, col, row)) continue;
                if (CompletesABlock(board, piece, r, col, row) == seekBursts) return Drop{turns, col, row};
                if (!any) any = Drop{turns, col, row};
            }
    }
    return any;
}
}  // namespace

CGameBot::CGameBot(const CTempDir& dir, const std::vector<std::string>& extraArgs,
                   const std::vector<std::string>& extraEnv, const std::string& errorsPath)
    : dir_(dir), child_(BotArgs(dir, extraArgs, extraEnv), kBotTimeoutSeconds, errorsPath)
{
}

CGameBot::~CGameBot()
{
    // The wait could last until the timeout if the game still expected commands, so its input ends
    // first.
    child_.CloseInput();
    child_.Wait();
}

bool CGameBot::Cmd(const std::string& line)
{
    // Answers to lines passed to Send() stay queued, and a later Cmd() would read the oldest of
    // them as its own.
    child_.Send(line + "\n");
    last_ = child_.ReadLine();
    return last_ == "ok";
}

nlohmann::json CGameBot::Dump()
{
    const std::string file = dir_.File("dump.json");
    if (!Cmd("dump " + file)) return nlohmann::json();
    return ReadDump(file);
}

bool CGameBot::ToGame()
{
    if (!Cmd("until-screen 1 10000")) return false;
    return Cmd("tap 162 70") && Cmd("until-screen 2 2000") && Cmd("wait 2100");
}

bool CGameBot::Play(const nlohmann::json& dump, bool seekBursts, int settleMs)
{
    if (dump["screen"] != 2 || !dump.contains("game")) return false;
    const auto& g = dump["game"];
    // While a level is pending no drop is made, yet the round counts as a success so that the
    // caller's loop goes on.
    if (g["levelPending"].get<bool>()) return Cmd("wait 500");
    const auto drop = Choose(g["board"].get<Board>(), g["piece"], g["rotation"], seekBursts);
    if (!drop) return false;
    for (int k = 0; k < drop->turns; ++k)
        if (!Cmd("tap 290 170")) return false;
    // Taps the middle of a 28-wide cell on a board starting at 24, 36: column 3, row 2 gives 24 +
    // 84 + 14 = 122 and 36 + 56 + 14 = 106.
    return Cmd("tap " + std::to_string(24 + 28 * drop->col + 14) + " " + std::to_string(36 + 28 * drop->row + 14)) &&
           Cmd("wait " + std::to_string(settleMs));
}

nlohmann::json CGameBot::PlayUntilStuck(bool scoreFirst)
{
    for (int drops = 0; drops < 400; ++drops) {
        const auto dump = Dump();
        if (Shows(dump, "No more moves!")) return dump;
        const bool seek = scoreFirst && dump.contains("game") && dump["game"]["score"] == 0;
        if (!Play(dump, seek)) break;
    }
    return nlohmann::json();
}

bool Shows(const nlohmann::json& dump, const std::string& text)
{
    // Covers the null JSON of a failed Dump() too.
    if (!dump.contains("elements")) return false;
    for (const auto& e : dump["elements"])
        if (e["text"] == text && e["visible"] == true) return true;
    return false;
}

}  // namespace testsupport

namespace testsupport {

std::string ShotFolder(const CTempDir& dir)
{
    const char* kept = std::getenv("QUILLO_SHOTS");
    return kept && *kept ? std::string(kept) : dir.Path();
}

}  // namespace testsupport
