#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tournament/ResponseText.h"
#include "tournament/GamePort.h"

namespace {

constexpr uint32_t kNow = 1800000000;
constexpr uint32_t kDay = 86400;

CWString Text(const std::string& utf8) { return CWString::FromUtf8(utf8); }

struct ExpectedTournament {
    uint32_t id;
    std::string title;
    uint32_t startDate;
    uint32_t endDate;
    uint32_t seed;
};

void ExpectTournaments(const std::vector<TournamentRecord>& got, const std::vector<ExpectedTournament>& expected,
                       const std::string& alias, const char* name)
{
    ASSERT_EQ(got.size(), expected.size()) << name;
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].id, expected[i].id) << name;
        EXPECT_EQ(got[i].title.ToUtf8(), expected[i].title) << name;
        EXPECT_EQ(got[i].startDate, expected[i].startDate) << name;
        EXPECT_EQ(got[i].endDate, expected[i].endDate) << name;
        EXPECT_EQ(got[i].seed, expected[i].seed) << name;
        EXPECT_EQ(got[i].player.ToUtf8(), alias) << name;
        EXPECT_EQ(got[i].maxRecords, 10u) << name;
        EXPECT_EQ(got[i].path.Length(), 0) << name;
    }
}

TEST(GamePortBodies, CarryEveryValueFormEncoded)
{
    const CWString prefix = MakeCredentialsPrefix(Text("Zo\xc3\xab"), Text("p&ss=w%rd+1"));
    EXPECT_EQ(prefix.ToUtf8(), "login=Zo%C3%AB&pass=p%26ss%3Dw%25rd%2B1");
    const std::string p = prefix.ToUtf8();

    ScoreRecord played;
    played.score = 51234;
    played.date = 43200;
    played.log = CWString(u"A10/A61F/A52A30/");
    struct Case {
        CWString body;
        std::string expected;
    };
    const Case cases[] = {
        {TournamentTableBody(prefix, 12), p + "&cmd=getTourTable&tour=12&productid=16"},
        {TournamentListBody(prefix), p + "&cmd=getTourList&productid=16"},
        {TournamentGameBody(prefix, 4000000000u, played),
         p + "&cmd=setTourGame&tour=4000000000&score=51234&log=A10%2FA61F%2FA52A30%2F&time=0.500000&productid=16"},
        // An empty prefix is followed by the command directly.
        {TournamentListBody(CWString()), "cmd=getTourList&productid=16"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.body.ToUtf8(), c.expected);
}

TEST(GamePortAnswers, TournamentList)
{
    struct Case {
        const char* name;
        std::string page;
        GamePortResult result;
        std::string alias;
        std::vector<ExpectedTournament> tournaments;
    };
    const std::string two =
        "12# Winter Cup# -# 30.000000# -1.500000# -# 777 <br>15# Speed Run# -# 7.000000# 2.000000# -# 4242 <br>";
    const uint32_t winterStart = kNow - 129600;
    const uint32_t speedStart = kNow + 2 * kDay;  // not begun yet: a positive offset
    const std::vector<ExpectedTournament> both = {{12, "Winter Cup", winterStart, winterStart + 30 * kDay, 777},
                                                  {15, "Speed Run", speedStart, speedStart + 7 * kDay, 4242}};
    const Case cases[] = {
        {"two tournaments", two + "STATE=OK%ALIAS=alice%", GamePortResult::Ok, "alice", both},
        // Records are read from the page's start, so fields in front spoil the first one's id.
        {"fields in front", "STATE=OK%ALIAS=alice%" + two, GamePortResult::Ok, "alice",
         {{0, "Winter Cup", winterStart, winterStart + 30 * kDay, 777}, both[1]}},
        {"no alias: nothing read", two + "STATE=OK%", GamePortResult::Ok, "", {}},
        {"a record with a missing '#'",
         "12# Winter Cup -# 30.000000# -1.500000# -# 777 <br>15# Speed Run# -# 7.000000# 2.000000# -# 4242 "
         "<br>STATE=OK%ALIAS=alice%",
         GamePortResult::Ok, "alice", {both[1]}},
        {"negative ids and seeds wrap, junk reads as 0",
         "-1# T# -# x# -0.5# -# -2 <br>STATE=OK%ALIAS=a%", GamePortResult::Ok, "a",
         {{0xFFFFFFFFu, "T", kNow - 43200, kNow - 43200, 0xFFFFFFFEu}}},
        {"non-Latin title", "3# \xce\xa9 Cup# -# 1# 0# -# 9 <br>STATE=OK%ALIAS=Zo\xc3\xab%", GamePortResult::Ok,
         "Zo\xc3\xab", {{3, "\xce\xa9 Cup", kNow, kNow + kDay, 9}}},
        {"login failed", "STATE=LOGIN_FAILED%", GamePortResult::LoginFailed, "", {}},
        {"user locked", "STATE=USER_LOCKED%", GamePortResult::UserLocked, "", {}},
        {"no alias", "STATE=USER_NO_ALIAS%", GamePortResult::NoAlias, "", {}},
        {"a state of another request", two + "STATE=EXPIRED%ALIAS=a%", GamePortResult::Failed, "", {}},
        {"unterminated state", two + "STATE=OK", GamePortResult::Failed, "", {}},
        {"no state", two + "ALIAS=alice%", GamePortResult::Failed, "", {}},
        {"a page of another kind", "<html><body>502 Bad Gateway</body></html>", GamePortResult::Failed, "", {}},
        {"empty", "", GamePortResult::Failed, "", {}},
    };
    for (const Case& c : cases) {
        std::vector<TournamentRecord> received(1);
        EXPECT_EQ(ReadTournamentList(Text(c.page), kNow, received), c.result) << c.name;
        ExpectTournaments(received, c.tournaments, c.alias, c.name);
    }
}

TEST(GamePortAnswers, GameStates)
{
    struct Case {
        const char* state;
        GamePortResult result;
    };
    const Case cases[] = {
        {"STATE=OK%", GamePortResult::Ok},
        {"STATE=LOGIN_FAILED%", GamePortResult::LoginFailed},
        {"STATE=USER_LOCKED%", GamePortResult::UserLocked},
        {"STATE=EXPIRED%", GamePortResult::Expired},
        {"STATE=GAME_INVALID%", GamePortResult::Invalid},
        {"STATE=TOUR_UNAVAILABLE%", GamePortResult::Unavailable},
        {"STATE=GAME_UNAVAILABLE%", GamePortResult::Unavailable},
        {"STATE=USER_NO_ALIAS%", GamePortResult::Failed},
        {"STATE=ok%", GamePortResult::Failed},
        {"STATE=OK ", GamePortResult::Failed},
        {"<h1>Not Found</h1>", GamePortResult::Failed},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadGameAnswer(CWString(c.state)), c.result) << c.state;
}

TEST(GamePortAnswers, TournamentTable)
{
    struct Case {
        const char* name;
        std::string page;
        GamePortResult result;
        std::vector<std::pair<std::string, std::pair<uint32_t, uint32_t>>> scores;  // name, score, date
    };
    const Case cases[] = {
        {"two scores", "carol# 51234# 0.500000 <br>dave# 2430# 1.5 <br>STATE=OK%", GamePortResult::Ok,
         {{"carol", {51234, 43200}}, {"dave", {2430, 129600}}}},
        {"a record with a missing '#'", "carol# 51234 0.5 <br>dave# 2430# 1.5 <br>STATE=OK%", GamePortResult::Ok,
         {{"dave", {2430, 129600}}}},
        {"zero bytes read as digits", std::string("eve# 1") + std::string(2, '\0') + "# 0 <br>STATE=OK%", GamePortResult::Ok,
         {{"eve", {100, 0}}}},
        {"no records", "STATE=OK%", GamePortResult::Ok, {}},
        {"login failed", "carol# 1# 0 <br>STATE=LOGIN_FAILED%", GamePortResult::LoginFailed, {}},
        {"user locked", "STATE=USER_LOCKED%", GamePortResult::UserLocked, {}},
        {"a state of another request", "STATE=USER_NO_ALIAS%", GamePortResult::Failed, {}},
        {"unterminated state", "carol# 1# 0 <br>STATE=OK", GamePortResult::Failed, {}},
    };
    for (const Case& c : cases) {
        std::vector<ScoreRecord> received(2);
        EXPECT_EQ(ReadTournamentTable(DecodeResponseBytes(c.page), received), c.result) << c.name;
        ASSERT_EQ(received.size(), c.scores.size()) << c.name;
        for (size_t i = 0; i < received.size(); ++i) {
            EXPECT_EQ(received[i].playerName.ToUtf8(), c.scores[i].first) << c.name;
            EXPECT_EQ(received[i].score, c.scores[i].second.first) << c.name;
            EXPECT_EQ(received[i].date, c.scores[i].second.second) << c.name;
            EXPECT_EQ(received[i].log.Length(), 0) << c.name;
            EXPECT_EQ(received[i].keyName.Length(), 0) << c.name;
        }
    }
}

}  // namespace
