// The synchronisation played through the built game over "--script -", against a fake server
// in the test process: the messages a player sees, what ends up in the store (and what never
// does: the password), a result played in a tournament and sent on the next run, a stalled
// server, one that answers garbage, none at all, and closing the program in the middle.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/Store.h"
#include "support/FakeGamePort.h"
#include "support/GameBot.h"
#include "support/HeadlessGame.h"
#include "support/SeedScores.h"
#include "support/SyncBot.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

using testsupport::CFakeGamePort;
using testsupport::CGameBot;
using testsupport::CTempDir;
using testsupport::FakeTournament;
using testsupport::ElementAt;
using testsupport::FillLoginDialog;
using testsupport::LoginDialogOpen;
using testsupport::RunSync;
using testsupport::ToTournaments;
using testsupport::TournamentRows;

namespace {
constexpr int64_t kNow = 1790000000;
const char* const kPassword = "Quill9Secret";

using Messages = testsupport::SyncMessages;

CGameBot* StartGame(const CTempDir& dir, const std::string& url)
{
    return new CGameBot(dir, {"--server", url, "--now", std::to_string(kNow)});
}

// The password in any form, in any file the store keeps beside it.
bool StoreFilesHold(const CTempDir& dir, const std::string& text)
{
    std::string wide;
    for (char c : text) wide += std::string{c, '\0'};
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        if (entry.path().filename().string().rfind("registry.sqlite", 0) != 0) continue;
        const std::string bytes = testsupport::ReadTextFile(entry.path().string());
        if (bytes.find(text) != std::string::npos || bytes.find(wide) != std::string::npos) return true;
    }
    return false;
}

// What the store holds once the game has ended.
struct Stored {
    std::vector<uint32_t> ids;
    std::string alias = "(none)";
    std::vector<std::string> table12;
};

Stored ReadStore(const CTempDir& dir)
{
    Stored stored;
    std::string message;
    EXPECT_TRUE(platform::OpenStore(testsupport::GameStorePath(dir), message)) << message;
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    for (int i = 0; i < list.Count(); ++i) stored.ids.push_back(list.At(i)->id);
    if (const TournamentRecord* t = list.FindTournament(12)) {
        CScoreTable table;
        table.LoadScores(*t);
        for (int i = 0; i < table.Count(); ++i)
            stored.table12.push_back(table.GetScore(i)->playerName.ToUtf8() + " " +
                                     std::to_string(table.GetScore(i)->score));
    }
    RegistryKey key;
    OpenAppKey(key);
    CWString alias;
    if (ReadString(key, u"USER_ALIAS", alias)) stored.alias = alias.ToUtf8();
    platform::CloseStore();
    return stored;
}

// Tournament 12 played on this device under "annie" before the game starts.
void SeedPlayedTournament(const CTempDir& dir)
{
    std::string message;
    ASSERT_TRUE(platform::OpenStore(testsupport::GameStorePath(dir), message)) << message;
    testsupport::SeedLocalScores("Player", {});
    TournamentRecord t;
    t.id = 12;
    t.title = CWString(u"Winter Cup");
    t.player = CWString(u"annie");
    t.startDate = static_cast<uint32_t>(kNow - 86400);
    testsupport::SeedScores(t, {{900, "annie", 3600, "1A/2B"}, {800, "bob", 7200}});
    platform::CloseStore();
}

const FakeTournament kWinter{12, "Winter Cup", 30, -1.5, 777, {"carol# 51234# 0.500000", "dave# 2430# 1.250000"}};
const FakeTournament kSpeed{15, "Speed Run", 7, -1.5, 4242, {"erin# 10# 0.100000"}};
}  // namespace

TEST(SyncFlow, EachServerAnswerShowsItsMessagesAndLeavesTheStoreAsItShould)
{
    struct Case {
        const char* name;
        std::function<void(CFakeGamePort&, const CTempDir&)> setUp;
        std::string password;
        Messages messages;
        std::vector<uint32_t> ids;  // stored afterwards
        std::string alias;
        size_t rows;  // shown afterwards
    };
    const std::string alias = "ERROR: Check Game Alias at 127.0.0.1!";
    const Messages start = {"Connecting...", "Sending results..."};
    auto with = [&](Messages more) {
        Messages all = start;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    const Case cases[] = {
        {"a full run",
         [](CFakeGamePort& s, const CTempDir&) { s.SetTournaments({kWinter, kSpeed}); },
         kPassword,
         with({"Login Passed!", "Tournament: 12 has been sent!", "Tournament: 15 has been sent!",
               "Tournaments have been received!", "Synchronization has been done!"}),
         {0, 12, 15},
         "ann",
         3},
        {"a wrong password", [](CFakeGamePort& s, const CTempDir&) { s.SetTournaments({kWinter}); }, "wrong",
         with({"ERROR: Login FAILED!"}), {0}, "(none)", 1},
        {"a locked user at login", [](CFakeGamePort& s, const CTempDir&) { s.SetListStates({"USER_LOCKED"}); },
         kPassword, with({"ERROR: User is LOCKED!", alias}), {0}, "(none)", 1},
        {"a user locked at the second list request",
         [](CFakeGamePort& s, const CTempDir&) {
             s.SetTournaments({kWinter});
             s.SetListStates({"OK", "USER_LOCKED"});
         },
         kPassword, with({"Login Passed!", "Tournament: 12 has been sent!", "ERROR: User is LOCKED!"}), {0},
         "(none)", 1},
        {"no game alias", [](CFakeGamePort& s, const CTempDir&) { s.SetListStates({"USER_NO_ALIAS"}); },
         kPassword, with({alias}), {0}, "(none)", 1},
        {"an expired tournament",
         [](CFakeGamePort& s, const CTempDir& dir) {
             SeedPlayedTournament(dir);
             FakeTournament gone = kWinter;
             gone.listed = false;
             gone.gameState = "EXPIRED";
             s.SetTournaments({gone});
         },
         kPassword,
         with({"Login Passed!", "ERROR: Tournament: 12 is EXPIRED!", "Tournaments have been received!",
               "Synchronization has been done!"}),
         {0}, "ann", 1},
        {"a page that is not the protocol's", [](CFakeGamePort& s, const CTempDir&) { s.AnswerGarbage(); },
         kPassword, with({"ERROR: Can't send request!"}), {0}, "(none)", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir dir;
        CFakeGamePort server;
        server.SetUser("ann", kPassword, "annie");
        c.setUp(server, dir);
        {
            std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
            ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
            ASSERT_TRUE(FillLoginDialog(*bot, "ann", c.password)) << bot->Last();
            nlohmann::json after;
            EXPECT_EQ(RunSync(*bot, after), c.messages);
            EXPECT_FALSE(LoginDialogOpen(after));
            EXPECT_EQ(TournamentRows(after).size(), c.rows);
            EXPECT_EQ(after["screen"], 9);
            EXPECT_FALSE(StoreFilesHold(dir, kPassword));
            ASSERT_TRUE(bot->Cmd("quit"));
        }
        const Stored stored = ReadStore(dir);
        EXPECT_EQ(stored.ids, c.ids);
        EXPECT_EQ(stored.alias, c.alias);
        EXPECT_FALSE(StoreFilesHold(dir, kPassword));
        // The full run stored the server's table; the expired tournament went with its records.
        if (std::string(c.name) == "a full run") {
            EXPECT_EQ(stored.table12, (Messages{"carol 51234", "dave 2430"}));
        }
        if (std::string(c.name) == "an expired tournament") {
            EXPECT_TRUE(stored.table12.empty());
        }
    }
}

TEST(SyncFlow, NobodyListeningCannotSendTheRequest)
{
    CTempDir dir;
    std::unique_ptr<CGameBot> bot(StartGame(dir, "http://127.0.0.1:1/kevor/kvGamePort.jsp"));
    ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    nlohmann::json after;
    EXPECT_EQ(RunSync(*bot, after), (Messages{"Connecting...", "Sending results...", "ERROR: Can't send request!"}));
    EXPECT_FALSE(LoginDialogOpen(after));
}

TEST(SyncFlow, AResultPlayedInATournamentIsSentOnTheNextRunWithItsLogAndDays)
{
    CTempDir dir;
    CFakeGamePort server;
    server.SetTournaments({kWinter});
    std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
    ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    nlohmann::json after;
    ASSERT_EQ(RunSync(*bot, after).back(), "Synchronization has been done!");
    ASSERT_EQ(TournamentRows(after).size(), 2u);

    // Choose the tournament and play it.
    ASSERT_TRUE(bot->Cmd("tap 160 57") && bot->Cmd("wait 100"));
    ASSERT_TRUE(bot->Cmd("tap 294 221") && bot->Cmd("until-screen 2 2000") && bot->Cmd("wait 2100"));
    const auto end = bot->PlayUntilStuck(true);
    ASSERT_FALSE(end.is_null());
    const int64_t score = end["game"]["score"];
    const uint32_t playedAt = end["tick"];
    ASSERT_TRUE(bot->Cmd("until-screen 4 8000") && bot->Cmd("wait 200")) << bot->Last();
    ASSERT_TRUE(bot->Cmd("tap 28 47") && bot->Cmd("until-screen 1 2000"));
    ASSERT_TRUE(ToTournaments(*bot));

    // The name box offers the alias of the last run.
    ASSERT_TRUE(bot->Cmd("tap 105 221") && bot->Cmd("wait 200"));
    const nlohmann::json dialog = bot->Dump();
    const nlohmann::json* name = ElementAt(dialog, 1004, 49);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ((*name)["text"], "ann");
    ASSERT_TRUE(bot->Cmd("tap 37 223") && bot->Cmd("wait 200"));

    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    const size_t before = server.Requests().size();
    const Messages second = RunSync(*bot, after);
    EXPECT_EQ(second, (Messages{"Connecting...", "Sending results...", "Login Passed!", "Tournament: 12 has been sent!",
                                "Tournaments have been received!", "Synchronization has been done!"}));
    const auto requests = server.Requests();
    ASSERT_GT(requests.size(), before + 1);
    const auto& sent = requests[before + 1];
    EXPECT_EQ(sent.at("cmd"), "setTourGame");
    EXPECT_EQ(sent.at("tour"), "12");
    EXPECT_EQ(sent.at("score"), std::to_string(score));
    EXPECT_EQ(sent.at("productid"), "16");
    const std::string log = sent.at("log");
    EXPECT_FALSE(log.empty());
    EXPECT_EQ(log.find_first_not_of("0123456789ABCDEF/"), std::string::npos) << log;
    // Days since the tournament's start, which lay a day and a half before the first run.
    const double days = std::stod(sent.at("time"));
    EXPECT_GT(days, 1.5);
    EXPECT_LT(days, 1.5 + (playedAt - 1000000.0) / 86400000.0 + 0.01);
    EXPECT_EQ(sent.at("time").size(), std::string("1.500000").size());
}

TEST(SyncFlow, AStalledServerTimesOutWhileTheProgramKeepsAnswering)
{
    setenv("QUILLO_SYNC_TIMEOUT_MS", "3000", 1);
    CTempDir dir;
    CFakeGamePort server;
    server.StallOn("getTourList");
    std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
    ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    nlohmann::json after;
    double slowestShotMs = 0;
    int shotsWhileStalled = 0;
    const Messages messages = RunSync(*bot, after, [&](const std::string&) {
        // While the request hangs the program still answers at once, and the message is drawn.
        if (!server.Stalling()) return;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_TRUE(bot->Cmd("shot " + dir.File("stalled.png")));
        ++shotsWhileStalled;
        slowestShotMs = std::max(slowestShotMs, std::chrono::duration<double, std::milli>(
                                                     std::chrono::steady_clock::now() - start)
                                                     .count());
    });
    unsetenv("QUILLO_SYNC_TIMEOUT_MS");
    EXPECT_EQ(messages, (Messages{"Connecting...", "Sending results...", "ERROR: Can't send request!",
                                  "ERROR: TimeOUT!"}));
    EXPECT_GT(shotsWhileStalled, 0);
    EXPECT_LT(slowestShotMs, 2000.0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("stalled.png")));
    // The dialog stays, with what was typed, to try again.
    EXPECT_TRUE(LoginDialogOpen(after));
    const nlohmann::json* password = ElementAt(after, 1004, 86);
    ASSERT_NE(password, nullptr);
    EXPECT_EQ((*password)["text"], "pw");
    // And the program goes on: Cancel closes the dialog.
    ASSERT_TRUE(bot->Cmd("tap 37 223") && bot->Cmd("wait 200"));
    EXPECT_FALSE(LoginDialogOpen(bot->Dump()));
}

TEST(SyncFlow, QuittingDuringARequestEndsTheProgramAtOnceWithNothingHalfStored)
{
    CTempDir dir;
    CFakeGamePort server;
    server.SetTournaments({kWinter});
    server.StallOn("getTourTable");
    std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
    ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    ASSERT_TRUE(bot->Cmd("tap 125 223"));
    for (int polls = 0; polls < 200 && !server.Stalling(); ++polls) ASSERT_TRUE(bot->Cmd("wait 100"));
    ASSERT_TRUE(server.Stalling());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(bot->Cmd("quit"));
    bot.reset();  // waits for the program's end
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(ms, 5000.0);
    const Stored stored = ReadStore(dir);
    EXPECT_EQ(stored.alias, "(none)");
    EXPECT_TRUE(stored.table12.empty());
}

// A table that already holds ten better results: the game played here is kept, shown with its
// rank and marked as waiting, and the next run sends it. An ended tournament next to it refuses
// to start a game.
TEST(SyncFlow, AResultBelowAFullTableIsShownWithItsRankMarkedAndSentAndAnEndedTournamentIsRefused)
{
    CTempDir dir;
    {
        std::string message;
        ASSERT_TRUE(platform::OpenStore(testsupport::GameStorePath(dir), message)) << message;
        testsupport::SeedLocalScores("Player", {});
        TournamentRecord full;
        full.id = 12;
        full.title = CWString(u"Winter Cup");
        full.player = CWString(u"annie");
        full.startDate = static_cast<uint32_t>(kNow - 86400);
        full.endDate = static_cast<uint32_t>(kNow + 30 * 86400);
        std::vector<testsupport::SeedEntry> better;
        for (uint32_t i = 0; i < 10; ++i) better.push_back({5000000 + i, "rival", 60});
        testsupport::SeedScores(full, better);
        TournamentRecord ended = full;
        ended.id = 15;
        ended.title = CWString(u"Autumn Cup");
        ended.endDate = static_cast<uint32_t>(kNow - 3600);
        testsupport::SeedScores(ended, {});
        platform::CloseStore();
    }
    CFakeGamePort server;
    server.SetTournaments({kWinter});
    std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
    ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
    auto markOnRow = [](const nlohmann::json& dump, int row) {
        for (const auto& e : dump["elements"])
            if (e["z"] == 100 && e["class"] == "CFilledRect" && e["y"] == 30 + 19 * row + 5) return true;
        return false;
    };
    EXPECT_FALSE(markOnRow(bot->Dump(), 1));

    // The ended tournament: chosen, but Play shows why not and stays.
    const std::string shots = testsupport::ShotFolder(dir);
    ASSERT_TRUE(bot->Cmd("tap 160 76") && bot->Cmd("wait 100"));
    ASSERT_TRUE(bot->Cmd("tap 294 221") && bot->Cmd("wait 500") && bot->Cmd("shot " + shots + "/ended.png"));
    nlohmann::json refused = bot->Dump();
    EXPECT_EQ(testsupport::SyncStatus(refused), "This tournament has ended!");
    ASSERT_TRUE(bot->Cmd("wait 1700"));
    refused = bot->Dump();
    EXPECT_EQ(refused["screen"], 9);
    EXPECT_EQ(testsupport::SyncStatus(refused), "");

    // The full one: played to the end.
    ASSERT_TRUE(bot->Cmd("tap 160 57") && bot->Cmd("wait 100"));
    ASSERT_TRUE(bot->Cmd("tap 294 221") && bot->Cmd("until-screen 2 2000") && bot->Cmd("wait 2100"));
    const auto end = bot->PlayUntilStuck(true);
    ASSERT_FALSE(end.is_null());
    const int64_t score = end["game"]["score"];
    ASSERT_TRUE(bot->Cmd("until-screen 4 8000") && bot->Cmd("wait 200")) << bot->Last();
    ASSERT_TRUE(bot->Cmd("shot " + shots + "/rank11.png"));
    // The own line, rank 11 in place of "..".
    const nlohmann::json table = bot->Dump();
    std::map<int, std::string> ownLine;
    for (const auto& e : table["elements"])
        if (e["y"].get<int>() > 218 && e["z"] == 100)
            ownLine[e["x"].get<int>()] = e["text"].is_null() ? std::to_string(e["value"].get<int64_t>())
                                                             : e["text"].get<std::string>();
    ASSERT_GE(ownLine.size(), 4u);
    EXPECT_EQ(ownLine.begin()->second, "11");
    EXPECT_EQ(std::next(ownLine.begin())->second, "Your  Score  :");
    EXPECT_EQ(std::next(ownLine.begin(), 2)->second, std::to_string(score));

    // Back on the tournament screen the row says a result waits.
    ASSERT_TRUE(bot->Cmd("tap 28 47") && bot->Cmd("until-screen 1 2000"));
    ASSERT_TRUE(ToTournaments(*bot));
    ASSERT_TRUE(bot->Cmd("shot " + shots + "/pending.png"));
    EXPECT_TRUE(markOnRow(bot->Dump(), 1));
    EXPECT_FALSE(markOnRow(bot->Dump(), 2));

    ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
    nlohmann::json after;
    const Messages messages = RunSync(*bot, after);
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[3], "Tournament: 12 has been sent!");
    bool sent = false;
    for (const auto& form : server.Requests())
        if (form.at("cmd") == "setTourGame" && form.at("tour") == "12") sent = form.at("score") == std::to_string(score);
    EXPECT_TRUE(sent);
    // Sent: the tournament came back with the server's table and waits no more.
    EXPECT_FALSE(markOnRow(after, 1));
}

// A server that lists 31 156 tournaments in one answer just under the 1 MiB cap: 200 of them are
// stored, the window keeps presenting frames throughout the run, and the next start is as quick
// as ever.
TEST(SyncFlow, AHugeTournamentListIsCutToTwoHundredAndTheProgramStaysQuick)
{
    constexpr uint32_t kListed = 31156;
    std::vector<FakeTournament> tournaments;
    std::string page;
    for (uint32_t id = 1; id <= kListed; ++id) {
        tournaments.push_back({id, "T", 30, -1, 7, {}});
        page += std::to_string(id) + "# T# -# 30# -1# -# 7 <br>";
    }
    page += "STATE=OK%ALIAS=annie%";
    ASSERT_LT(page.size(), 1024u * 1024u);
    ASSERT_GT(page.size(), 900u * 1024u);
    CFakeGamePort server;
    server.SetTournaments(std::move(tournaments));
    server.SetListPage(page);

    CTempDir dir;
    {
        std::unique_ptr<CGameBot> bot(StartGame(dir, server.Url()));
        ASSERT_TRUE(ToTournaments(*bot)) << bot->Last();
        ASSERT_TRUE(FillLoginDialog(*bot, "ann", "pw"));
        ASSERT_TRUE(bot->Cmd("tap 125 223"));
        // Two hundred "has been sent!" (tapped away, as a player would within the time limit)
        // and two hundred tables; a shot is answered promptly all the way through.
        double slowestShotMs = 0;
        int shots = 0;
        std::string last;
        for (int polls = 0; polls < 1000; ++polls) {
            ASSERT_TRUE(bot->Cmd("tap 160 120") && bot->Cmd("wait 200"));
            const auto start = std::chrono::steady_clock::now();
            ASSERT_TRUE(bot->Cmd("shot " + dir.File("sync.png")));
            slowestShotMs = std::max(slowestShotMs, std::chrono::duration<double, std::milli>(
                                                        std::chrono::steady_clock::now() - start)
                                                        .count());
            ++shots;
            const std::string status = testsupport::SyncStatus(bot->Dump());
            if (status.empty()) break;
            last = status;
        }
        EXPECT_EQ(last, "Synchronization has been done!");
        EXPECT_GT(shots, 100);
        EXPECT_LT(slowestShotMs, 2000.0);
        ASSERT_TRUE(bot->Cmd("quit"));
    }
    const Stored stored = ReadStore(dir);
    ASSERT_EQ(stored.ids.size(), 201u);
    EXPECT_EQ(stored.ids.front(), 0u);
    EXPECT_EQ(stored.ids[1], 1u);
    EXPECT_EQ(stored.ids.back(), 200u);

    // The next start: menu and tournament screen as fast as with an empty store (bounds far
    // above either, far below what a store of thirty thousand tournaments costs).
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<CGameBot> again(StartGame(dir, server.Url()));
    ASSERT_TRUE(again->Cmd("until-screen 1 10000"));
    const double toMenuMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(again->Cmd("tap 163 165") && again->Cmd("until-screen 9 2000"));
    const double toTournamentsMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() - toMenuMs;
    // Seconds apart from the tens of seconds each took with the whole list stored, with room for
    // a sanitizer build on a busy machine.
    EXPECT_LT(toMenuMs, 10000.0);
    EXPECT_LT(toTournamentsMs, 5000.0);
    ASSERT_TRUE(again->Cmd("wait 100"));
    EXPECT_EQ(TournamentRows(again->Dump()).size(), 8u);
    EXPECT_TRUE(again->Cmd("quit"));
}
