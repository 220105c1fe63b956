// The built game played headless to its end by a small bot over "--script -": it reads a dump,
// chooses a drop that fits (turning the piece in the preview first when needed) and taps it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "game/PieceTable.h"
#include "platform/store/Store.h"
#include "support/Process.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CChildProcess;
using testsupport::CTempDir;
using testsupport::ReadTextFile;

namespace {
using Board = std::vector<std::string>;  // rows top first, 'o' occupied

struct Drop {
    int turns = 0;  // taps on the preview first
    int col = 0;
    int row = 0;
};

bool Fits(const Board& board, int piece, int rotation, int col, int row)
{
    const PieceGrid& grid = PieceGridOf(piece, rotation);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            if (grid[i][j] == kPieceEmpty) continue;
            const int c = col + j - 2, r = row + i - 2;
            if (c < 0 || c > 7 || r < 0 || r > 5 || board[r][c] == 'o') return false;
        }
    return true;
}

bool CompletesABlock(Board board, int piece, int rotation, int col, int row)
{
    const PieceGrid& grid = PieceGridOf(piece, rotation);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j)
            if (grid[i][j] != kPieceEmpty) board[row + i - 2][col + j - 2] = 'o';
    for (int c0 = 0; c0 < 6; ++c0)
        for (int r0 = 0; r0 < 4; ++r0) {
            bool full = true;
            for (int c = c0; c < c0 + 3; ++c)
                for (int r = r0; r < r0 + 3; ++r) full = full && board[r][c] == 'o';
            if (full) return true;
        }
    return false;
}

// The first drop that bursts nothing, else the first that fits; none when nothing fits.
std::optional<Drop> Choose(const Board& board, int piece, int rotation)
{
    std::optional<Drop> any;
    for (int turns = 0; turns < 4; ++turns) {
        const int r = (rotation + turns) % 4;
        for (int row = 0; row < 6; ++row)
            for (int col = 0; col < 8; ++col) {
                if (!Fits(board, piece, r, col, row)) continue;
                if (!CompletesABlock(board, piece, r, col, row)) return Drop{turns, col, row};
                if (!any) any = Drop{turns, col, row};
            }
    }
    return any;
}

class GameBot {
public:
    explicit GameBot(const CTempDir& dir)
        : dir_(dir),
          child_({"env", "HOME=" + dir.Path(), "XDG_DATA_HOME=" + dir.File("xdg"), "SDL_AUDIODRIVER=dummy",
                  QUILLO_BINARY, "--headless", "--store", dir.File("registry.sqlite"), "--script", "-"})
    {
    }
    ~GameBot()
    {
        child_.CloseInput();
        child_.Wait();
    }

    bool Cmd(const std::string& line)
    {
        child_.Send(line + "\n");
        const std::string answer = child_.ReadLine();
        last_ = answer;
        return answer == "ok";
    }
    nlohmann::json Dump()
    {
        const std::string file = dir_.File("dump.json");
        if (!Cmd("dump " + file)) return nlohmann::json();
        return nlohmann::json::parse(ReadTextFile(file), nullptr, false);
    }
    // From the splash through the menu's Start button to the first level.
    bool ToGame()
    {
        if (!Cmd("until-screen 1 10000")) return false;
        return Cmd("tap 162 70") && Cmd("until-screen 2 2000") && Cmd("wait 2100");
    }
    // One drop; false when nothing fits or the game has left the screen.
    bool Play(const nlohmann::json& dump)
    {
        if (dump["screen"] != 2 || !dump.contains("game")) return false;
        const auto& g = dump["game"];
        if (g["levelPending"].get<bool>()) return Cmd("wait 500");
        const auto drop = Choose(g["board"].get<Board>(), g["piece"], g["rotation"]);
        if (!drop) return false;
        for (int k = 0; k < drop->turns; ++k)
            if (!Cmd("tap 290 170")) return false;
        return Cmd("tap " + std::to_string(24 + 28 * drop->col + 14) + " " + std::to_string(36 + 28 * drop->row + 14)) &&
               Cmd("wait 100");
    }
    const std::string& Last() const { return last_; }

private:
    const CTempDir& dir_;
    CChildProcess child_;
    std::string last_;
};

bool Shows(const nlohmann::json& dump, const std::string& text)
{
    for (const auto& e : dump["elements"])
        if (e["text"] == text && e["visible"] == true) return true;
    return false;
}

// The balls on the board: 30 x 29 pictures on layer 3.
std::vector<nlohmann::json> Balls(const nlohmann::json& dump)
{
    std::vector<nlohmann::json> balls;
    for (const auto& e : dump["elements"])
        if (e["z"] == 3 && e["width"] == 30 && e["height"] == 29) balls.push_back(e);
    return balls;
}

// The hidden time label counts tenths of a second.
int64_t TimeLeft(const nlohmann::json& dump)
{
    for (const auto& e : dump["elements"])
        if (e["class"] == "CNumberLabel" && e["x"] == 27 && e["y"] == 11) return e["value"];
    return -1;
}

uint32_t StoredBest(const CTempDir& dir, int& count)
{
    std::string message;
    EXPECT_TRUE(platform::OpenStore(dir.File("registry.sqlite"), message)) << message;
    CTournamentList list;
    CScoreTable table;
    table.LoadScores(*list.OpenCurrentTournament());
    count = table.Count();
    const uint32_t best = count > 0 ? table.GetScore(0)->score : 0;
    platform::CloseStore();
    return best;
}

// Plays until nothing fits; answers the dump that shows "No more moves!".
nlohmann::json PlayUntilStuck(GameBot& bot)
{
    for (int drops = 0; drops < 400; ++drops) {
        const auto dump = bot.Dump();
        if (Shows(dump, "No more moves!")) return dump;
        if (!bot.Play(dump)) break;
    }
    return nlohmann::json();
}
}  // namespace

TEST(GameBot, PlaysUntilNoMoreMovesRecordsTheResultShowsItAndPlaysTheSameGameTwice)
{
    nlohmann::json ends[2];
    for (auto& end : ends) {
        CTempDir dir;
        {
            GameBot bot(dir);
            ASSERT_TRUE(bot.ToGame()) << bot.Last();
            end = PlayUntilStuck(bot);
            ASSERT_FALSE(end.is_null()) << "the game never ran out of moves";
            // The result entry, while it is a stand-in, forwards to the score table.
            ASSERT_TRUE(bot.Cmd("until-screen 4 8000")) << bot.Last();
            const auto table = bot.Dump();
            bool listed = false;
            for (const auto& e : table["elements"])
                listed = listed || (e["class"] == "CNumberImage" && e["value"] == end["game"]["score"]);
            EXPECT_TRUE(listed) << "the score table shows the game's score";
            EXPECT_TRUE(bot.Cmd("quit"));
        }
        int count = 0;
        EXPECT_EQ(StoredBest(dir, count), end["game"]["score"].get<uint32_t>());
        EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(ends[0]["game"], ends[1]["game"]);
    EXPECT_EQ(ends[0]["tick"], ends[1]["tick"]);
}

TEST(GameBot, PausesAndThenLetsTheTimeRunOut)
{
    CTempDir dir;
    GameBot bot(dir);
    ASSERT_TRUE(bot.ToGame()) << bot.Last();
    for (int k = 0; k < 3; ++k) ASSERT_TRUE(bot.Play(bot.Dump())) << bot.Last();

    ASSERT_TRUE(bot.Cmd("tap 210 223"));
    const auto paused = bot.Dump();
    ASSERT_TRUE(bot.Cmd("wait 5000"));
    const auto later = bot.Dump();
    EXPECT_TRUE(later["game"]["paused"].get<bool>());
    EXPECT_TRUE(Shows(later, "Game is Paused!"));
    EXPECT_EQ(TimeLeft(later), TimeLeft(paused));
    ASSERT_FALSE(Balls(later).empty());
    for (const auto& ball : Balls(later)) EXPECT_FALSE(ball["visible"].get<bool>());
    ASSERT_TRUE(bot.Cmd("tap 210 223"));
    ASSERT_TRUE(bot.Cmd("wait 100"));
    const auto resumed = bot.Dump();
    EXPECT_FALSE(resumed["game"]["paused"].get<bool>());
    for (const auto& ball : Balls(resumed)) EXPECT_TRUE(ball["visible"].get<bool>());

    bool timeUp = false;
    for (int k = 0; k < 100 && !timeUp; ++k) {
        ASSERT_TRUE(bot.Cmd("wait 1000"));
        timeUp = Shows(bot.Dump(), "Time's up!");
    }
    EXPECT_TRUE(timeUp);
    const int64_t score = bot.Dump()["game"]["score"];
    EXPECT_TRUE(bot.Cmd(score > 0 ? "until-screen 100 6000" : "until-screen 4 6000")) << bot.Last();
    EXPECT_TRUE(bot.Cmd("quit"));
}
