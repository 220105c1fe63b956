// The result entry after a first game that scores: the name typed on the on-screen keys, on a
// real keyboard, or cleared away, is what the store and the score table show afterwards, and
// what the next result entry opens with.
#include <gtest/gtest.h>

#include <cstring>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/store/Store.h"
#include "support/GameBot.h"
#include "support/TableDump.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CGameBot;
using testsupport::CTempDir;

using testsupport::BarTops;
using testsupport::TableLines;

namespace {
constexpr uint32_t kJuly4 = 1783155900;  // 7/4/2026 9:5 UTC

// Taps on the keyboard at origin (92, 113), on keys 13 x 13 spaced 14 apart, rows indented.
std::string TapKey(char c)
{
    static const char* const kRows[] = {"\\1234567890-=", "qwertyuiop[]", "asdfghjkl;'", "zxcvbnm,./"};
    static const int kIndents[] = {0, 30, 40, 50};
    for (int r = 0; r < 4; ++r)
        if (const char* at = std::strchr(kRows[r], c))
            return "tap " + std::to_string(86 + kIndents[r] + 14 * (at - kRows[r]) + 6) + " " +
                   std::to_string(113 + 14 * r);
    ADD_FAILURE() << "no key for " << c;
    return "";
}
const std::string kTapBackspace = "tap 277 113";
const std::string kTapShift = "tap 105 141";
const std::string kTapSpace = "tap 110 155";
const std::string kTapOk = "tap 160 183";

const nlohmann::json* Element(const nlohmann::json& dump, const std::string& className)
{
    for (const auto& e : dump["elements"])
        if (e["class"] == className) return &e;
    return nullptr;
}

std::string NameBoxText(const nlohmann::json& dump)
{
    const nlohmann::json* box = Element(dump, "CTextBox");
    return box ? (*box)["text"].get<std::string>() : "(no name box)";
}

// Plays a game that scores and waits for the result entry; answers the game's score, -1 when
// the entry never came.
int64_t PlayToResultEntry(CGameBot& bot)
{
    const auto end = bot.PlayUntilStuck(true);
    if (end.is_null()) return -1;
    const int64_t score = end["game"]["score"];
    if (score <= 0 || !bot.Cmd("until-screen 100 8000") || !bot.Cmd("wait 100")) return -1;
    return score;
}

struct NamingCase {
    const char* label;
    std::vector<std::string> typing;  // with the field holding "Player"
    std::string finish;               // the command that confirms
    std::string name;                 // what the field then holds and the store keeps
};

std::vector<NamingCase> NamingCases()
{
    const std::vector<std::string> eraseOnScreen(6, kTapBackspace);
    std::vector<std::string> onScreen = eraseOnScreen;
    for (const std::string& tap : {kTapShift, TapKey('a'), TapKey('n'), TapKey('n'), kTapSpace, TapKey('7')})
        onScreen.push_back(tap);
    std::vector<std::string> realKeys(6, "key backspace");
    for (const char* key : {"type Bob", "key space", "type 2"}) realKeys.push_back(key);
    std::vector<std::string> empty = eraseOnScreen;
    empty.push_back(kTapBackspace);  // one more on the empty field changes nothing
    return {{"on-screen keys", onScreen, kTapOk, "Ann 7"},
            {"real keys", realKeys, "key enter", "Bob 2"},
            {"empty name", empty, kTapOk, ""}};
}
}  // namespace

TEST(ResultEntryFlow, TheTypedNameIsStoredShownAndOfferedNextTime)
{
    for (const NamingCase& c : NamingCases()) {
        SCOPED_TRACE(c.label);
        CTempDir dir;
        int64_t score = 0;
        {
            CGameBot bot(dir, {"--now", std::to_string(kJuly4)});
            ASSERT_TRUE(bot.ToGame()) << bot.Last();
            score = PlayToResultEntry(bot);
            ASSERT_GT(score, 0) << bot.Last();

            const auto entry = bot.Dump();
            EXPECT_EQ(entry["stack"], nlohmann::json::array({100}));
            EXPECT_EQ(NameBoxText(entry), "Player");
            EXPECT_TRUE(testsupport::Shows(
                entry, "You  are  1.  Score  =  " + std::to_string(score) + ".  Time :  7/4/2026"));

            for (const std::string& command : c.typing) ASSERT_TRUE(bot.Cmd(command) && bot.Cmd("wait 100")) << command;
            // Every key flashes for 70 ms before it types; typed keys wait in the queue meanwhile.
            ASSERT_TRUE(bot.Cmd("wait 500"));
            const auto typed = bot.Dump();
            EXPECT_EQ(NameBoxText(typed), c.name);
            EXPECT_EQ(typed["screen"], 100);

            ASSERT_TRUE(bot.Cmd(c.finish)) << bot.Last();
            ASSERT_TRUE(bot.Cmd("until-screen 4 1000")) << bot.Last();
            ASSERT_TRUE(bot.Cmd("wait 100"));
            const auto table = bot.Dump();
            const auto lines = TableLines(table);
            ASSERT_GE(lines.size(), 3u);
            EXPECT_EQ(lines[1].rfind("1|" + c.name + "|" + std::to_string(score) + "|7/4/2026 ", 0), 0u) << lines[1];
            EXPECT_EQ(lines.back().rfind("..|Your  Score  :|" + std::to_string(score) + "|", 0), 0u) << lines.back();
            EXPECT_EQ(BarTops(table), (std::vector<int>{97, 115, 218})) << "the first row is highlighted";

            // The next result entry opens with the name just stored.
            ASSERT_TRUE(bot.Cmd("tap 285 47") && bot.Cmd("until-screen 2 1000") && bot.Cmd("wait 2100")) << bot.Last();
            ASSERT_GT(PlayToResultEntry(bot), 0) << bot.Last();
            EXPECT_EQ(NameBoxText(bot.Dump()), c.name);
            EXPECT_TRUE(bot.Cmd("quit"));
        }

        std::string message;
        ASSERT_TRUE(platform::OpenStore(dir.File("registry.sqlite"), message)) << message;
        {
            CTournamentList list;
            list.LoadTournaments(CTournamentList::TournamentsPath());
            ASSERT_EQ(list.Count(), 1);
            EXPECT_EQ(list.At(0)->player.ToUtf8(), c.name);
            CScoreTable stored;
            stored.LoadScores(*list.At(0));
            ASSERT_EQ(stored.Count(), 2);  // both games, the second under the stored name too
            bool found = false;
            for (int i = 0; i < stored.Count(); ++i) {
                EXPECT_EQ(stored.GetScore(i)->playerName.ToUtf8(), c.name) << i;
                found = found || stored.GetScore(i)->score == static_cast<uint32_t>(score);
            }
            EXPECT_TRUE(found) << "the first game's record";
        }
        platform::CloseStore();
    }
}

// Keys typed fast on a real keyboard all land in the frame after them, so a tap on OK made right
// behind them is not lost while their keys light up.
TEST(ResultEntryFlow, TenRealKeysAndATapOnOkTenMillisecondsLater)
{
    CTempDir dir;
    CGameBot bot(dir, {"--now", std::to_string(kJuly4)});
    ASSERT_TRUE(bot.ToGame()) << bot.Last();
    const int64_t score = PlayToResultEntry(bot);
    ASSERT_GT(score, 0) << bot.Last();
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(bot.Cmd("key backspace"));
    for (const char* letter : {"q", "u", "i", "l", "l", "o", "f", "a", "s", "t"})
        ASSERT_TRUE(bot.Cmd(std::string("type ") + letter));
    ASSERT_TRUE(bot.Cmd("wait 10"));
    ASSERT_TRUE(bot.Cmd(kTapOk));
    ASSERT_TRUE(bot.Cmd("until-screen 4 300")) << bot.Last();
    ASSERT_TRUE(bot.Cmd("wait 100"));
    const auto lines = TableLines(bot.Dump());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("1|quillofast|" + std::to_string(score) + "|", 0), 0u) << lines[1];
    EXPECT_TRUE(bot.Cmd("quit"));
}
