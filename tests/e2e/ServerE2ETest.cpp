// The built game, headless, against the real quillo-server on 127.0.0.1: it logs in, receives the
// tournament, plays a game in it, sends the result on the next run, and the server's own table
// command shows it.
#include <gtest/gtest.h>

#ifdef QUILLO_SERVER_BINARY
#include <ctime>
#include <memory>
#include <nlohmann/json.hpp>

#include "server/support/ServerProcess.h"
#include "server/support/TestCertificate.h"
#include "support/GameBot.h"
#include "support/SyncBot.h"

using namespace testsupport;
using servertest::CServerProcess;
using servertest::RunAdmin;

namespace {

TEST(ServerE2E, TheGamePlaysATournamentOnTheRealServer)
{
    CTempDir dir;
    const std::string db = "sqlite:" + dir.File("server.sqlite");
    // The same instant dates the tournament and, through --now, sets the game's clock. With a
    // start 3600 seconds earlier and 30 days to run, the tournament is open for both sides however
    // long the test takes.
    const int64_t now = std::time(nullptr);
    ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "ann", "--alias", "annie"}, "Quill9Secret\n").status, 0);
    // The command prints the new tournament's id. The fresh database makes it 1, the id that the
    // sent message and the table command rely on further down.
    ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Winter Cup", "--start", std::to_string(now - 3600),
                        "--days", "30", "--seed", "777"})
                  .out,
              "1\n");
    CServerProcess server(db);
    ASSERT_TRUE(server.Started());

    CGameBot bot(dir, {"--server", server.Url(), "--now", std::to_string(now)});
    ASSERT_TRUE(ToTournaments(bot)) << bot.Last();
    ASSERT_TRUE(FillLoginDialog(bot, "ann", "Quill9Secret")) << bot.Last();
    nlohmann::json after;
    const SyncMessages first = RunSync(bot, after);
    // Calling back() on an empty list is undefined, so the test stops here if the dialog gave no
    // messages.
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.back(), "Synchronization has been done!") << testing::PrintToString(first);
    ASSERT_EQ(TournamentRows(after).size(), 2u) << after.dump();  // the local one and Winter Cup

    // Choose the tournament and play it.
    ASSERT_TRUE(bot.Cmd("tap 160 57") && bot.Cmd("wait 100"));
    ASSERT_TRUE(bot.Cmd("tap 294 221") && bot.Cmd("until-screen 2 2000") && bot.Cmd("wait 2100"));
    const nlohmann::json end = bot.PlayUntilStuck(true);
    ASSERT_FALSE(end.is_null());
    // This score, read from the game's last dump, is what the server's table must show at the end.
    // Requiring it to be above zero keeps a game that scored nothing from passing the comparison.
    const int64_t score = end["game"]["score"];
    ASSERT_GT(score, 0);
    ASSERT_TRUE(bot.Cmd("until-screen 4 8000") && bot.Cmd("wait 200")) << bot.Last();
    ASSERT_TRUE(bot.Cmd("tap 28 47") && bot.Cmd("until-screen 1 2000"));
    ASSERT_TRUE(ToTournaments(bot));

    ASSERT_TRUE(FillLoginDialog(bot, "ann", "Quill9Secret"));
    const SyncMessages second = RunSync(bot, after);
    // The whole sequence is compared, not just its end: the finished game leaves a result waiting,
    // so the sending step and the message for tournament 1 must appear in this order. A mismatch
    // does not stop the test, so the server's table is still checked.
    EXPECT_EQ(second, (SyncMessages{"Connecting...", "Sending results...", "Login Passed!",
                                    "Tournament: 1 has been sent!", "Tournaments have been received!",
                                    "Synchronization has been done!"}));
    ASSERT_TRUE(bot.Cmd("quit"));

    const servertest::AdminResult table = RunAdmin({"--db", db, "table", "1", "--json"});
    ASSERT_EQ(table.status, 0) << table.err;
    // With exceptions turned off, output that is not JSON becomes a discarded value. contains() is
    // false for it, so the next check fails with the raw text instead of throwing.
    const nlohmann::json parsed = nlohmann::json::parse(table.out, nullptr, false);
    ASSERT_TRUE(parsed.contains("rows")) << table.out;
    ASSERT_EQ(parsed["rows"].size(), 1u) << table.out;
    // The table names the player by the alias given when the account was added, not by the login
    // name.
    EXPECT_EQ(parsed["rows"][0]["alias"], "annie");
    EXPECT_EQ(parsed["rows"][0]["score"], score);
}

TEST(ServerE2E, TheGameSyncsOverHttpsTrustingAPrivateCertificateOnlyByItsCaFile)
{
    CTempDir dir;
    const std::string db = "sqlite:" + dir.File("server.sqlite");
    const int64_t now = std::time(nullptr);
    ASSERT_EQ(RunAdmin({"--db", db, "user", "add", "ann", "--alias", "annie"}, "Quill9Secret\n").status, 0);
    ASSERT_EQ(RunAdmin({"--db", db, "tour", "add", "--title", "Winter Cup", "--start", std::to_string(now - 3600),
                        "--days", "30"}).status, 0);
    const std::string cert = dir.File("cert.pem"), key = dir.File("key.pem");
    ASSERT_TRUE(servertest::MakeTestCertificate(cert, key));
    // The server presents this certificate, and the trusted run below passes the same file as its
    // CA file.
    CServerProcess server(db, {"--tls-cert", cert, "--tls-key", key});
    ASSERT_TRUE(server.Started());
    const std::string url = "https://127.0.0.1:" + std::to_string(server.Port()) + "/kevor/kvGamePort.jsp";

    // Both runs share one directory. The untrusted run goes first, so the second tournament row
    // seen in the trusted run cannot be left over from an earlier successful sync.
    for (bool trusted : {false, true}) {
        std::vector<std::string> args = {"--server", url, "--now", std::to_string(now)};
        if (trusted) args.insert(args.end(), {"--ca-file", cert});
        CGameBot bot(dir, args);
        ASSERT_TRUE(ToTournaments(bot)) << bot.Last();
        ASSERT_TRUE(FillLoginDialog(bot, "ann", "Quill9Secret")) << bot.Last();
        nlohmann::json after;
        const SyncMessages messages = RunSync(bot, after);
        ASSERT_FALSE(messages.empty());
        if (trusted) {
            EXPECT_EQ(messages.back(), "Synchronization has been done!") << testing::PrintToString(messages);
            EXPECT_EQ(TournamentRows(after).size(), 2u) << after.dump();
        } else {
            // Only the success message is ruled out here; the wording of the failure is left open.
            EXPECT_NE(messages.back(), "Synchronization has been done!") << testing::PrintToString(messages);
        }
        // Quitting ends this game before the next round starts another on the same directory,
        // where a store still locked would turn the new one away.
        ASSERT_TRUE(bot.Cmd("quit"));
    }
}

}  // namespace
#else
// Without the server binary the tests above are not compiled, and this one reports a skip under
// the first test's name, so the gap shows in the results.
TEST(ServerE2E, TheGamePlaysATournamentOnTheRealServer) { GTEST_SKIP() << "built without quillo-server"; }
#endif
