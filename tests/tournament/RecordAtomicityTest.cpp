// A record is written whole or not at all: a write that fails half-way through SaveScores,
// SaveTournament or ClearScores leaves the store as it was before the call.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/RegistryStore.h"
#include "support/StoreFaults.h"
#include "support/TempStore.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

// The tests save a good state first, then make writes of one named value fail, repeat the
// operation, and read the result back through new objects, so what they see comes from the store
// and not from memory.
class RecordAtomicity : public testing::Test {
protected:
    void SetUp() override
    {
        currentTournamentId = 0;
        CTournamentList list;
        // Opening creates tournament 0 if the store has none. The record is copied because list,
        // which handed out the pointer, ends with this function.
        local_ = *list.OpenCurrentTournament();
    }

    static std::unique_ptr<ScoreRecord> Score(uint32_t score, const char* name)
    {
        auto r = std::make_unique<ScoreRecord>();
        r->score = score;
        r->playerName = CWString(name);
        r->log = CWString("A10/");
        return r;
    }

    // n is both the index asked for and the count: the loop stops at the first index without a
    // subkey, so a path with one subkey gives 1.
    static int32_t StoredSubkeys(const CWString& path)
    {
        CWString name;
        int32_t n = 0;
        while (EnumSubkey(KeyAt(path), n, name)) ++n;
        return n;
    }

    // Must run before FailWritesOf, since its own save has to succeed; the score of 7 is what a
    // failed call must leave behind.
    static void StoreOneScore(const TournamentRecord& t)
    {
        CScoreTable table;
        table.LoadScores(t);
        table.InsertScore(Score(7, "before"));
        table.SaveScores();
    }

    TempStore store_;
    TournamentRecord local_;
};

}  // namespace

TEST_F(RecordAtomicity, SaveScoresFailingOnItsLastValueStoresNothing)
{
    StoreOneScore(local_);
    testsupport::FailWritesOf("SCORE_LOG");
    CScoreTable table;
    table.LoadScores(local_);
    table.InsertScore(Score(90, "new"));
    table.SaveScores();
    EXPECT_EQ(table.Count(), 2);  // memory keeps what the store refused

    CScoreTable reread;
    reread.LoadScores(local_);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.GetScore(0)->playerName.ToUtf8(), "before");
    EXPECT_EQ(reread.GetScore(0)->score, 7u);
    // Counts the keys themselves, so a half-written record would show up even if LoadScores passed
    // over it.
    EXPECT_EQ(StoredSubkeys(local_.path), 1);
}

TEST_F(RecordAtomicity, SaveTournamentFailingHalfWayCreatesNoKey)
{
    testsupport::FailWritesOf("TOURNAMENT_MAX_RECORDS");
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    TournamentRecord online;
    online.id = 44;
    online.title = CWString("half");
    const TournamentRecord* saved = list.SaveTournament(online);
    EXPECT_EQ(saved->title.ToUtf8(), "half");
    // The list in memory holds the local tournament and 44, although the store took only the
    // first.
    EXPECT_EQ(list.Count(), 2);

    CTournamentList reread;
    reread.LoadTournaments(CTournamentList::TournamentsPath());
    EXPECT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.FindTournament(44), nullptr);
}

TEST_F(RecordAtomicity, ClearScoresFailingToRewriteTheTournamentKeepsTheScores)
{
    StoreOneScore(local_);
    testsupport::FailWritesOf("TOURNAMENT_MAX_RECORDS");
    CScoreTable table;
    table.LoadScores(local_);
    table.ClearScores();

    CTournamentList list;
    // OpenCurrentTournament would make a new "Player" tournament if the old one were lost, so the
    // count and the name don't prove that it was kept; the score read below does.
    const TournamentRecord* kept = list.OpenCurrentTournament();
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(kept->player.ToUtf8(), "Player");
    CScoreTable reread;
    reread.LoadScores(*kept);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.GetScore(0)->playerName.ToUtf8(), "before");
}
