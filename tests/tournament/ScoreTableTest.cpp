/*
 * Checks how a score table ranks its records and what survives a save and a reload. The in-memory
 * tests insert records and compare the returned index and the resulting order. The store tests run
 * on a temporary registry: they save through one table, then load a second one from the same path,
 * so that what is compared comes from the store and not from memory. Each record lives in a subkey
 * of its tournament's key, named after its rank.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/RegistryStore.h"
#include "support/TempStore.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

// Builds a record ready for InsertScore, which takes over its ownership. The name is given as
// UTF-8; date and key name keep the defaults of a new record, so a test that needs a date sets it
// on the result before inserting.
std::unique_ptr<ScoreRecord> Score(uint32_t score, const char* name, const char* log = "")
{
    auto r = std::make_unique<ScoreRecord>();
    r->score = score;
    r->playerName = CWString::FromUtf8(name);
    r->log = CWString(log);
    return r;
}

// Names of the records in table order.
std::vector<std::string> Names(const CScoreTable& table)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < table.Count(); ++i) names.push_back(table.GetScore(i)->playerName.ToUtf8());
    return names;
}

// The two globals are set in SetUp because they outlive a test within the process, and a value
// left by one test would otherwise reach the next. The store is a member, so it is open before
// SetUp runs and stays open until the fixture is destroyed.
class ScoreTableStore : public testing::Test {
protected:
    void SetUp() override
    {
        currentTournamentId = 0;
        lastRecordedRank = -1;
    }

    // The local tournament as the game finds it on first use.
    TournamentRecord Local()
    {
        // The record is copied out, so the result stays usable after this list is destroyed on
        // return.
        CTournamentList list;
        return *list.OpenCurrentTournament();
    }

    int32_t StoredSubkeys(const CWString& path)
    {
        const RegistryKey key = KeyAt(path);
        CWString name;
        // The index of the first failing lookup is also the count: with two subkeys, 0 and 1
        // succeed, 2 fails and 2 is returned.
        int32_t n = 0;
        while (EnumSubkey(key, n, name)) ++n;
        return n;
    }

    TempStore store_;  // opened for the whole test
};

}  // namespace

// Ranking, in memory

TEST(ScoreTable, RankingRule)
{
    struct Case {
        const char* name;
        std::vector<std::pair<uint32_t, const char*>> inserts;
        // One entry for each insert: the index the record took at that moment. Later inserts may
        // push it down, which is why the final order is given separately.
        std::vector<int32_t> indices;
        std::vector<std::string> order;
    };
    // In the third case the table is a 90, b 50, c 10 when d arrives with 50. It goes above b, its
    // equal, so the index is 1 and the order a, d, b, c. In the last case 0x80000000 would be
    // negative as a signed number and fall to the end; compared unsigned it beats 0x7FFFFFFF.
    const Case cases[] = {
        {"descending order", {{10, "a"}, {30, "b"}, {20, "c"}}, {0, 0, 1}, {"b", "c", "a"}},
        {"equal to the best goes above it", {{50, "old"}, {50, "new"}}, {0, 0}, {"new", "old"}},
        {"equal in the middle goes above the equals",
         {{90, "a"}, {50, "b"}, {10, "c"}, {50, "d"}}, {0, 1, 2, 1}, {"a", "d", "b", "c"}},
        {"lowest goes last", {{5, "a"}, {4, "b"}, {0, "zero"}}, {0, 1, 2}, {"a", "b", "zero"}},
        {"scores compare unsigned", {{0x7FFFFFFF, "big"}, {0x80000000u, "bigger"}, {1, "one"}},
         {0, 0, 2}, {"bigger", "big", "one"}},
    };
    for (const Case& c : cases) {
        CScoreTable table;
        for (size_t i = 0; i < c.inserts.size(); ++i)
            EXPECT_EQ(table.InsertScore(Score(c.inserts[i].first, c.inserts[i].second)), c.indices[i])
                << c.name << " insert " << i;
        EXPECT_EQ(Names(table), c.order) << c.name;
    }
}

TEST(ScoreTable, GetScoreOutsideTheTableIsNull)
{
    CScoreTable table;
    EXPECT_EQ(table.GetScore(0), nullptr);
    // With one record just index 0 is valid, so the checks below hit both edges: one below the
    // first and one past the last.
    table.InsertScore(Score(1, "a"));
    EXPECT_NE(table.GetScore(0), nullptr);
    EXPECT_EQ(table.GetScore(-1), nullptr);
    EXPECT_EQ(table.GetScore(1), nullptr);
}

// On the store

TEST_F(ScoreTableStore, RoundTripOfATable)
{
    const TournamentRecord local = Local();
    {
        CScoreTable table;
        // Loading comes first even for an empty tournament, since SaveScores takes no argument and
        // writes to the tournament the table was loaded from.
        table.LoadScores(local);
        EXPECT_EQ(table.Count(), 0);
        table.InsertScore(Score(300, "Ann", "A13E8/A63039/"));
        table.InsertScore(Score(0, ""));
        auto withDate = Score(4320, "J\xC3\xB6rg");  // non-ASCII survives as UTF-16
        withDate->date = 1700000000;
        table.InsertScore(std::move(withDate));
        table.SaveScores();
    }
    CScoreTable again;
    again.LoadScores(local);
    ASSERT_EQ(again.Count(), 3);
    struct Row {
        uint32_t score, date;
        const char *name, *key, *log;
    };
    // The keys follow the rank and not the order of insertion: Ann went in first with 300 but is
    // stored as "1", because 4320 came in above her.
    const Row rows[] = {{4320, 1700000000, "J\xC3\xB6rg", "0", ""},
                        {300, 0, "Ann", "1", "A13E8/A63039/"},
                        {0, 0, "", "2", ""}};
    for (int32_t i = 0; i < 3; ++i) {
        const ScoreRecord& r = *again.GetScore(i);
        EXPECT_EQ(r.score, rows[i].score) << i;
        EXPECT_EQ(r.date, rows[i].date) << i;
        EXPECT_EQ(r.playerName.ToUtf8(), rows[i].name) << i;
        EXPECT_EQ(r.keyName.ToUtf8(), rows[i].key) << i;
        EXPECT_EQ(r.log.ToUtf8(), rows[i].log) << i;
    }
    EXPECT_EQ(again.Tournament().path.ToUtf8(), local.path.ToUtf8());

    // Each record's values, by name, where the other programs of the system expect them.
    const RegistryKey best = KeyAt(ChildPath(local.path, CWString("1")));
    uint32_t logLength = 0;
    CWString log;
    EXPECT_TRUE(ReadDword(best, u"SCORE_LOG_LEN", logLength));
    // The stored length counts the characters without a terminator: "A13E8/" has 6 and "A63039/"
    // has 7, together 13.
    EXPECT_EQ(logLength, 13u);
    EXPECT_TRUE(ReadString(best, u"SCORE_LOG", log));
    EXPECT_EQ(log.ToUtf8(), "A13E8/A63039/");
}

TEST_F(ScoreTableStore, EqualScoresKeepTheirRankAcrossReads)
{
    // The newer equal score ranks first; reading the table back (twice) must not swap them, or
    // the name entered for the last game would land on an older record.
    const TournamentRecord local = Local();
    {
        CScoreTable table;
        table.LoadScores(local);
        table.InsertScore(Score(50, "older"));
        table.InsertScore(Score(50, "newer"));
        EXPECT_EQ(Names(table), (std::vector<std::string>{"newer", "older"}));
        table.SaveScores();
    }
    CScoreTable again;
    // Loading must not use the insertion rule for equals. Reading "newer" and then "older" with
    // the later one going on top would turn the pair round at each load.
    again.LoadScores(local);
    EXPECT_EQ(Names(again), (std::vector<std::string>{"newer", "older"}));
    again.SaveScores();
    CScoreTable third;
    third.LoadScores(local);
    EXPECT_EQ(Names(third), (std::vector<std::string>{"newer", "older"}));
}

TEST_F(ScoreTableStore, SavingTrimsAtMaxRecords)
{
    const TournamentRecord local = Local();
    // The counts below are built on this limit, so the test stops here if a new local tournament
    // has another one.
    ASSERT_EQ(local.maxRecords, 10u);
    CScoreTable table;
    table.LoadScores(local);
    for (uint32_t s = 0; s < 10; ++s) table.InsertScore(Score(100 + s, "p"));
    // The limit is not applied on insertion: the table holds eleven records in memory, with the
    // new one at index 10. Saving is what leaves it out.
    EXPECT_EQ(table.InsertScore(Score(1, "last")), 10);
    table.SaveScores();
    EXPECT_EQ(StoredSubkeys(local.path), 10);

    CScoreTable again;
    again.LoadScores(local);
    ASSERT_EQ(again.Count(), 10);
    EXPECT_EQ(again.GetScore(0)->score, 109u);
    EXPECT_EQ(again.GetScore(9)->score, 100u);

    // A smaller limit stores fewer; what an earlier save left beyond it stays.
    TournamentRecord small = local;
    // Before this save, keys 0 to 9 hold 109 down to 100. With a limit of 3 the save writes 5000,
    // 109 and 108 to keys 0 to 2, and keys 3 to 9 keep 106 down to 100. The count is therefore
    // still 10, with 107 overwritten.
    small.maxRecords = 3;
    CScoreTable three;
    three.LoadScores(small);
    three.InsertScore(Score(5000, "top"));
    three.SaveScores();
    CScoreTable reread;
    reread.LoadScores(local);
    EXPECT_EQ(reread.Count(), 10);
    EXPECT_EQ(reread.GetScore(0)->playerName.ToUtf8(), "top");
}

TEST_F(ScoreTableStore, MaxRecordsZeroStoresNothing)
{
    TournamentRecord local = Local();
    // Zero is taken as a real limit of no records and does not mean unlimited.
    local.maxRecords = 0;
    CScoreTable table;
    table.LoadScores(local);
    table.InsertScore(Score(1, "a"));
    table.SaveScores();
    EXPECT_EQ(StoredSubkeys(local.path), 0);
}

TEST_F(ScoreTableStore, ClearScoresKeepsTheTournamentAndItsPlayer)
{
    TournamentRecord local = Local();
    {
        // The list is scoped so that the check at the end starts from a fresh one. The record
        // returned by SaveTournament replaces the local copy, so the table works with the
        // tournament as it was saved, with its player and its limit of 7.
        CTournamentList list;
        list.LoadTournaments(CTournamentList::TournamentsPath());
        TournamentRecord named = local;
        named.player = CWString("Kim");
        named.maxRecords = 7;
        local = *list.SaveTournament(named);
    }
    CScoreTable table;
    table.LoadScores(local);
    table.InsertScore(Score(10, "Kim"));
    table.InsertScore(Score(20, "Kim"));
    table.SaveScores();
    ASSERT_EQ(StoredSubkeys(local.path), 2);

    // Clearing acts at once on memory and store: no SaveScores follows, yet the subkeys are gone
    // in the next check.
    table.ClearScores();
    EXPECT_EQ(table.Count(), 0);
    EXPECT_EQ(StoredSubkeys(local.path), 0);

    CTournamentList list;
    const TournamentRecord* kept = list.OpenCurrentTournament();
    // A count of 1 shows that clearing neither removed the tournament nor led to a second one
    // being made when it was opened again.
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(kept->player.ToUtf8(), "Kim");
    EXPECT_EQ(kept->maxRecords, 7u);
    EXPECT_EQ(kept->path.ToUtf8(), local.path.ToUtf8());
    CScoreTable reread;
    reread.LoadScores(*kept);
    EXPECT_EQ(reread.Count(), 0);
}

TEST_F(ScoreTableStore, ClearScoresOfAnOnlineTournamentKeepsItsSevenValues)
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    TournamentRecord online;
    online.player = CWString("alias");
    online.title = CWString("Winter cup");
    online.startDate = 1700000000;
    online.endDate = 1800000000;
    // Larger than a signed 32-bit number can hold. The key name must be formed from the unsigned
    // value, as a signed one would give -294967296.
    online.id = 4000000000u;
    online.seed = 77;
    online.maxRecords = 25;
    const TournamentRecord saved = *list.SaveTournament(online);
    EXPECT_EQ(saved.path.ToUtf8(), CTournamentList::TournamentsPath().ToUtf8() + "\\4000000000");

    CScoreTable table;
    table.LoadScores(saved);
    table.InsertScore(Score(1, "alias"));
    table.SaveScores();
    // The tournament's own values sit on the same key that holds the score subkeys. Clearing has
    // to remove the subkeys and leave the key, or the seven values checked below would go with it.
    table.ClearScores();

    CTournamentList reread;
    reread.LoadTournaments(CTournamentList::TournamentsPath());
    // The local tournament is not opened in this test, so the online one is the single entry and
    // is found at index 0.
    ASSERT_EQ(reread.Count(), 1);
    const TournamentRecord& r = *reread.At(0);
    EXPECT_EQ(r.player.ToUtf8(), "alias");
    EXPECT_EQ(r.title.ToUtf8(), "Winter cup");
    EXPECT_EQ(r.startDate, 1700000000u);
    EXPECT_EQ(r.endDate, 1800000000u);
    EXPECT_EQ(r.id, 4000000000u);
    EXPECT_EQ(r.seed, 77u);
    EXPECT_EQ(r.maxRecords, 25u);
    EXPECT_EQ(StoredSubkeys(r.path), 0);
}

TEST_F(ScoreTableStore, MissingAndCorruptValues)
{
    const TournamentRecord local = Local();
    // Writes go straight to the subkeys, past SaveScores, to make states that a normal save would
    // not produce.
    const auto scoreKey = [&](const char* name) { return KeyAt(ChildPath(local.path, CWString(name))); };
    // Only a score.
    WriteDword(scoreKey("0"), u"SCORE", 40);
    // A log longer than its stated length does not fit and reads as empty.
    WriteDword(scoreKey("1"), u"SCORE", 30);
    WriteString(scoreKey("1"), u"PLAYER_NAME", CWString("short"));
    // The log below has 8 characters against a stated 3. It is dropped as a whole and not cut to
    // its first three, and the score and name of the record are still read.
    WriteDword(scoreKey("1"), u"SCORE_LOG_LEN", 3);
    WriteString(scoreKey("1"), u"SCORE_LOG", CWString("A10/A60/"));
    // A log without a length reads as empty too.
    WriteDword(scoreKey("2"), u"SCORE", 20);
    WriteString(scoreKey("2"), u"SCORE_LOG", CWString("A10/"));
    // A length far beyond any real log; the log itself is read.
    WriteDword(scoreKey("3"), u"SCORE", 10);
    // The largest 32-bit value: adding one for a terminator would wrap it to 0. The stated length
    // is an upper bound here, so the 4 characters present are accepted.
    WriteDword(scoreKey("3"), u"SCORE_LOG_LEN", 0xFFFFFFFFu);
    WriteString(scoreKey("3"), u"SCORE_LOG", CWString("A10/"));
    // An empty key.
    WriteDword(scoreKey("4"), u"SCORE", 0);

    CScoreTable table;
    table.LoadScores(local);
    ASSERT_EQ(table.Count(), 5);
    struct Row {
        uint32_t score;
        const char *name, *log, *key;
    };
    // Scores fall with the key number, so the order after loading equals the key order and each
    // row can be matched by index.
    const Row rows[] = {{40, "", "", "0"}, {30, "short", "", "1"}, {20, "", "", "2"},
                        {10, "", "A10/", "3"}, {0, "", "", "4"}};
    for (int32_t i = 0; i < 5; ++i) {
        const ScoreRecord& r = *table.GetScore(i);
        EXPECT_EQ(r.score, rows[i].score) << i;
        EXPECT_EQ(r.date, 0u) << i;
        EXPECT_EQ(r.playerName.ToUtf8(), rows[i].name) << i;
        EXPECT_EQ(r.log.ToUtf8(), rows[i].log) << i;
        EXPECT_EQ(r.keyName.ToUtf8(), rows[i].key) << i;
    }
}

TEST_F(ScoreTableStore, MissingTournamentKeyGivesAnEmptyTable)
{
    TournamentRecord nowhere;
    nowhere.path = ChildPath(CTournamentList::TournamentsPath(), CWString("99"));
    CScoreTable table;
    table.LoadScores(nowhere);
    EXPECT_EQ(table.Count(), 0);
    // Loading must not create the key it looks for, or "99" would be counted here.
    EXPECT_EQ(StoredSubkeys(CTournamentList::TournamentsPath()), 0);
}

TEST_F(ScoreTableStore, AnOnlineTablesUnsentOwnResultOutlivesTheTrimUntilItRanksAgain)
{
    Local();
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    TournamentRecord online;
    // The limit is left at its default, which the expected counts below need to be ten.
    online.id = 12;
    // This name ties a record to the player: OwnIndex finds the record inserted as "annie" below,
    // while those named "other" are passed over.
    online.player = CWString(u"annie");
    const TournamentRecord t = *list.SaveTournament(online);
    struct Case {
        const char* name;
        const char* log;  // of the player's record, ranked last
        // Subkeys after the save: the ten best, plus one if the player's own record is kept under
        // them.
        int32_t stored;
    };
    const Case cases[] = {
        {"a game played here is kept below the ten", "1A/2B", 11},
        {"the server's copy of the player's row is trimmed as any other", "", 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one tournament, so the records of the previous case must go or they
        // would be loaded and counted again. The copy in t still carries the path, so the table
        // can be loaded and saved after the key is deleted.
        DeleteKeyTree(KeyAt(t.path));
        CScoreTable table;
        table.LoadScores(t);
        for (uint32_t s = 0; s < 10; ++s) table.InsertScore(Score(1000 + s, "other"));
        // 5 is below the ten scores from 1000 to 1009, so the record lands at index 10, the first
        // place past the limit.
        EXPECT_EQ(table.InsertScore(Score(5, "annie", c.log)), 10);
        table.SaveScores();
        EXPECT_EQ(StoredSubkeys(t.path), c.stored);
        CScoreTable again;
        again.LoadScores(t);
        EXPECT_EQ(again.OwnIndex(), c.stored == 11 ? 10 : -1);
        EXPECT_EQ(again.HoldsUnsentResult(), c.stored == 11);
    }

    // A better game overwrites the record in place: it ranks among the ten again, and the key
    // that held it below them goes, so no stale copy comes back.
    DeleteKeyTree(KeyAt(t.path));
    {
        CScoreTable first;
        first.LoadScores(t);
        for (uint32_t s = 0; s < 10; ++s) first.InsertScore(Score(1000 + s, "other"));
        first.InsertScore(Score(5, "annie", "1A/2B"));
        first.SaveScores();
    }
    CScoreTable table;
    table.LoadScores(t);
    ASSERT_EQ(table.OwnIndex(), 10);
    // The score is changed through the pointer without a new insertion, so the record stays at
    // index 10 although 1005 now belongs higher.
    table.GetScore(table.OwnIndex())->score = 1005;
    table.SaveScores();
    EXPECT_EQ(StoredSubkeys(t.path), 11);  // still out of order in memory: kept after the ten
    CScoreTable sorted;
    // Loading sorts by score: 1009, 1008, 1007, 1006 and the other player's 1005 take indices 0 to
    // 4, and annie's 1005 follows at 5.
    sorted.LoadScores(t);
    EXPECT_EQ(sorted.OwnIndex(), 5);  // after the equal score already stored
    // Annie is now among the first ten, so the record pushed to index 10 is the 1000 of another
    // player. It gets no exemption, and the subkey "10" is removed.
    sorted.SaveScores();
    EXPECT_EQ(StoredSubkeys(t.path), 10);
    CScoreTable last;
    last.LoadScores(t);
    EXPECT_EQ(last.Count(), 10);
    EXPECT_EQ(last.GetScore(last.OwnIndex())->score, 1005u);
    // Five records from 1009 to 1005, annie's 1005, then 1004 to 1001 make ten, so the last one is
    // 1001.
    EXPECT_EQ(last.GetScore(9)->score, 1001u);
}
