// Names and titles in other alphabets and long texts, played through the built game against the
// fake server: typed on the real keyboard into the login dialog, drawn in the tournament rows,
// the score table and the player's own row (checked in the shots' pixels), the end date kept
// whole beside a long title, and the alias message wrapped inside its box for a long host.
#include <gtest/gtest.h>
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "support/FakeGamePort.h"
#include "support/GameBot.h"
#include "support/SyncBot.h"

using testsupport::CFakeGamePort;
using testsupport::CGameBot;
using testsupport::CTempDir;
using testsupport::FakeTournament;

namespace {
constexpr int64_t kNow = 1790000000;
const std::string kName = "\xD0\x94\xD0\xBC\xD0\xB8\xD1\x82\xD1\x80\xD0\xB8\xD0\xB9";  // Дмитрий
const std::string kPassword = "\xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1" "7";          // Ωμέγα7
const std::string kAlias = kName + " \xCE\xA9\xCE\xBC\xCE\xAD\xCE\xB3\xCE\xB1";        // Дмитрий Ωμέγα
// Кубок Зима ❄
const std::string kWinter = "\xD0\x9A\xD1\x83\xD0\xB1\xD0\xBE\xD0\xBA \xD0\x97\xD0\xB8\xD0\xBC\xD0\xB0 \xE2\x9D\x84";
// Чемпионат Европы по головоломкам на время среди любителей
const std::string kLong =
    "\xD0\xA7\xD0\xB5\xD0\xBC\xD0\xBF\xD0\xB8\xD0\xBE\xD0\xBD\xD0\xB0\xD1\x82 \xD0\x95\xD0\xB2\xD1\x80\xD0\xBE"
    "\xD0\xBF\xD1\x8B \xD0\xBF\xD0\xBE \xD0\xB3\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xB2\xD0\xBE\xD0\xBB\xD0\xBE\xD0\xBC"
    "\xD0\xBA\xD0\xB0\xD0\xBC \xD0\xBD\xD0\xB0 \xD0\xB2\xD1\x80\xD0\xB5\xD0\xBC\xD1\x8F \xD1\x81\xD1\x80\xD0\xB5"
    "\xD0\xB4\xD0\xB8 \xD0\xBB\xD1\x8E\xD0\xB1\xD0\xB8\xD1\x82\xD0\xB5\xD0\xBB\xD0\xB5\xD0\xB9";

// Pixels of a 320 x 240 shot inside `box` bright enough to be letters (the fonts' ink is
// nearly white; no bar, row or background colour comes close). -1 when the shot is unreadable.
int LetterPixels(const std::string& path, const SDL_Rect& box)
{
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return -1;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_XRGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s || s->w != 320 || s->h != 240) {
        SDL_FreeSurface(s);
        return -1;
    }
    int lit = 0;
    for (int y = box.y; y < box.y + box.h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch);
        for (int x = box.x; x < box.x + box.w; ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) ++lit;
        }
    }
    SDL_FreeSurface(s);
    return lit;
}

// The visible element of `className` whose text is `text`, or null.
const nlohmann::json* WithText(const nlohmann::json& dump, const std::string& text)
{
    for (const auto& e : dump["elements"])
        if (e["visible"] == true && e["text"].is_string() && e["text"] == text) return &e;
    return nullptr;
}

}  // namespace

TEST(AlphabetsFlow, CyrillicAndGreekAreTypedSentStoredAndDrawnAndALongTitleKeepsItsDate)
{
    CTempDir dir;
    const std::string shots = testsupport::ShotFolder(dir);
    CFakeGamePort server;
    server.SetUser(kName, kPassword, kAlias);
    server.SetTournaments({{12, kWinter, 30, -1.5, 777, {kAlias + "# 5000# 0.500000", "Zo\xC3\xAB# 4000# 1.000000"}},
                           {15, kLong, 30, -1.5, 4, {}}});
    CGameBot bot(dir, {"--server", server.Url(), "--now", std::to_string(kNow)});
    ASSERT_TRUE(testsupport::ToTournaments(bot)) << bot.Last();

    // The login dialog, typed on the real keyboard.
    ASSERT_TRUE(bot.Cmd("tap 105 221") && bot.Cmd("wait 200"));
    ASSERT_TRUE(bot.Cmd("type " + kName) && bot.Cmd("tap 200 96") && bot.Cmd("type " + kPassword));
    ASSERT_TRUE(bot.Cmd("wait 200") && bot.Cmd("shot " + shots + "/login.png"));
    const nlohmann::json dialog = bot.Dump();
    const nlohmann::json* name = testsupport::ElementAt(dialog, 1004, 49);
    const nlohmann::json* password = testsupport::ElementAt(dialog, 1004, 86);
    ASSERT_TRUE(name && password);
    EXPECT_EQ((*name)["text"], kName);
    EXPECT_EQ((*password)["text"], kPassword);
    // Both boxes show their characters (stars for the password).
    EXPECT_GT(LetterPixels(shots + "/login.png", {92, 51, 120, 17}), 30);
    EXPECT_GT(LetterPixels(shots + "/login.png", {92, 88, 60, 17}), 3);

    nlohmann::json after;
    const auto messages = testsupport::RunSync(bot, after);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "Synchronization has been done!");
    ASSERT_EQ(server.Requests().at(0).at("login"), kName);

    // The rows: the title in Cyrillic, the long one cut before its date, never the date.
    ASSERT_TRUE(bot.Cmd("shot " + shots + "/tournaments.png"));
    std::vector<std::pair<int, std::string>> byTop;
    for (const auto& e : after["elements"])
        if (e["z"] == 100 && e["class"] == "CLabel") byTop.emplace_back(e["y"].get<int>(), e["text"].get<std::string>());
    std::sort(byTop.begin(), byTop.end());
    std::vector<std::string> rows;
    for (const auto& [y, text] : byTop) rows.push_back(text);
    ASSERT_EQ(rows.size(), 3u);
    const std::regex till("  till  [0-9]+/[0-9]+/2026 [0-9]+:[0-9][0-9]$");
    EXPECT_EQ(rows[1].rfind("1. 12  " + kWinter + "  till  ", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2].rfind("2. 15  \xD0\xA7\xD0\xB5\xD0\xBC", 0), 0u) << rows[2];
    EXPECT_TRUE(std::regex_search(rows[2], till)) << rows[2];
    EXPECT_LT(rows[2].size(), ("2. 15  " + kLong).size());
    // Row 1's title and row 2's date are drawn.
    EXPECT_GT(LetterPixels(shots + "/tournaments.png", {30, 50, 60, 14}), 30);
    EXPECT_GT(LetterPixels(shots + "/tournaments.png", {230, 69, 80, 14}), 30);

    // The score table of the Cyrillic tournament: the player's row under the alias.
    ASSERT_TRUE(bot.Cmd("tap 160 57") && bot.Cmd("wait 100"));
    ASSERT_TRUE(bot.Cmd("tap 250 221") && bot.Cmd("until-screen 4 2000") && bot.Cmd("wait 200"));
    ASSERT_TRUE(bot.Cmd("shot " + shots + "/table.png"));
    const nlohmann::json table = bot.Dump();
    const nlohmann::json* own = WithText(table, kAlias);
    ASSERT_NE(own, nullptr);
    int highlightTop = -1;
    for (const auto& e : table["elements"])
        if (e["class"] == "CFilledRect" && e["z"] == 99 && e["y"] != 97 && e["y"] != 218 && e["height"] == 17)
            highlightTop = e["y"];
    EXPECT_EQ(highlightTop, 115);
    // The alias is drawn in the highlighted row: letters across its whole width.
    const int nameWidth = (*own)["width"];
    EXPECT_GT(nameWidth, 50);
    EXPECT_GT(LetterPixels(shots + "/table.png", {32, highlightTop + 1, nameWidth, 15}), 60);
    EXPECT_GT(LetterPixels(shots + "/table.png", {32 + nameWidth / 2, highlightTop + 1, nameWidth / 2, 15}), 25);
    // The title line: the Cyrillic title, then its end.
    bool titled = false;
    for (const auto& e : table["elements"])
        if (e["text"].is_string() && e["text"].get<std::string>().rfind("Tournament: 12  " + kWinter + "  till  ", 0) == 0)
            titled = true;
    EXPECT_TRUE(titled);
    EXPECT_GT(LetterPixels(shots + "/table.png", {80, 100, 60, 14}), 30);
    EXPECT_TRUE(bot.Cmd("quit"));
}

TEST(AlphabetsFlow, TheAliasMessageForALongHostWrapsInsideItsBox)
{
    CTempDir dir;
    const std::string shots = testsupport::ShotFolder(dir);
    CFakeGamePort server;
    server.SetListStates({"USER_NO_ALIAS"});
    // Forty characters; every name under .localhost is the loopback address.
    const std::string host = "winter-tournaments-of-quillo-a.localhost";
    ASSERT_EQ(host.size(), 40u);
    std::string url = server.Url();
    url.replace(url.find("127.0.0.1"), 9, host);
    CGameBot bot(dir, {"--server", url, "--now", std::to_string(kNow)});
    ASSERT_TRUE(testsupport::ToTournaments(bot)) << bot.Last();
    ASSERT_TRUE(testsupport::FillLoginDialog(bot, "ann", "pw"));
    ASSERT_TRUE(bot.Cmd("tap 125 223"));
    const std::string message = "ERROR: Check Game Alias at " + host + "!";
    nlohmann::json shown;
    for (int polls = 0; polls < 100; ++polls) {
        ASSERT_TRUE(bot.Cmd("wait 100"));
        shown = bot.Dump();
        if (testsupport::SyncStatus(shown).rfind("ERROR: Check", 0) == 0) break;
    }
    ASSERT_TRUE(bot.Cmd("shot " + shots + "/alias.png"));
    std::vector<const nlohmann::json*> lines;
    for (const auto& e : shown["elements"])
        if ((e["z"] == 10001 || e["z"] == 10002) && e["text"].is_string() && !e["text"].get<std::string>().empty())
            lines.push_back(&e);
    ASSERT_GE(lines.size(), 2u);
    std::sort(lines.begin(), lines.end(),
              [](const nlohmann::json* a, const nlohmann::json* b) { return (*a)["y"] < (*b)["y"]; });
    std::string joined;
    int lastY = -1;
    for (const nlohmann::json* line : lines) {
        joined += (joined.empty() ? "" : " ") + (*line)["text"].get<std::string>();
        const int x = (*line)["x"], y = (*line)["y"], width = (*line)["width"], height = (*line)["height"];
        // Inside the box (20, 80, 280 x 80) and its border.
        EXPECT_GT(x, 20);
        EXPECT_LT(x + width, 300);
        EXPECT_GT(y, 80);
        EXPECT_LT(y + height, 160);
        EXPECT_NE(y, lastY);
        lastY = y;
    }
    EXPECT_EQ(joined, message);
    // Nothing of it is drawn beside the box (below the dialog's captions).
    EXPECT_EQ(LetterPixels(shots + "/alias.png", {0, 105, 20, 50}), 0);
    EXPECT_EQ(LetterPixels(shots + "/alias.png", {301, 105, 19, 50}), 0);
    EXPECT_TRUE(bot.Cmd("quit"));
}
