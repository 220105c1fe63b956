/*
 * Exercises the list of tournaments kept in the registry store: opening the current one, loading,
 * saving by id and removing. The fixture gives the tests a temporary store and known globals; a
 * test then writes keys by hand or goes through CTournamentList. Changes are checked on the
 * records in memory and often again through a second list or a direct key read, because the two
 * can differ. A list holds records only after OpenCurrentTournament, LoadTournaments or a save,
 * and only the first of these makes the local tournament.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/RegistryStore.h"
#include "support/TempStore.h"
#include "tournament/RecordKeys.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

class TournamentStore : public testing::Test {
protected:
    // Both globals outlive a test, so they are reset here. The members are constructed before
    // SetUp runs, which means the store is already open when the root path is read.
    void SetUp() override
    {
        currentTournamentId = 0;
        lastRecordedRank = -1;
        root_ = CTournamentList::TournamentsPath();
    }

    // Writes a tournament's key by hand, as an older program or the server would have.
    void StoreTournament(const char* subkey, uint32_t id, const char* title)
    {
        // Subkey and id are separate so that a test can make them disagree, as with key "x"
        // holding id 5. Only two of the seven values are written; loading has to supply the rest.
        const RegistryKey key = KeyAt(ChildPath(root_, CWString(subkey)));
        WriteString(key, u"TOURNAMENT_TITLE", CWString(title));
        WriteDword(key, u"TOURNAMENT_ID", id);
    }

    static uint32_t StoredCurrentId(uint32_t fallback)
    {
        // Reads the store directly and not the global, so a test can see where the two differ.
        RegistryKey app;
        OpenAppKey(app);
        uint32_t id = fallback;
        ReadDword(app, u"CURRENT_TORNAMENT_ID", id);
        return id;
    }

    TempStore store_;  // opened for the whole test
    CWString root_;
};

}  // namespace

TEST_F(TournamentStore, TournamentsKeyIsBelowTheProgramKey)
{
    RegistryKey app;
    OpenAppKey(app);
    EXPECT_EQ(root_.ToUtf8(), app.path.ToUtf8() + "\\Tournaments");
}

TEST_F(TournamentStore, FirstUseCreatesTheLocalTournament)
{
    CTournamentList list;
    const TournamentRecord* local = list.OpenCurrentTournament();
    ASSERT_NE(local, nullptr);
    EXPECT_EQ(local->player.ToUtf8(), "Player");
    EXPECT_EQ(local->path.ToUtf8(), root_.ToUtf8() + "\\0");
    EXPECT_EQ(local->id, 0u);
    EXPECT_EQ(local->title.Length(), 0);
    EXPECT_EQ(local->startDate, 0u);
    EXPECT_EQ(local->endDate, 0u);
    EXPECT_EQ(local->seed, 0u);
    EXPECT_EQ(local->maxRecords, 10u);

    // It is in the store with all seven values, and a second open finds it instead of adding one.
    const RegistryKey key = KeyAt(local->path);
    CWString player;
    // The 99s and "not read" differ from the expected values, so a read that leaves its output
    // untouched cannot pass.
    uint32_t maxRecords = 0, id = 99;
    EXPECT_TRUE(ReadString(key, u"TOURNAMENT_PLAYER", player));
    EXPECT_EQ(player.ToUtf8(), "Player");
    EXPECT_TRUE(ReadDword(key, u"TOURNAMENT_MAX_RECORDS", maxRecords));
    EXPECT_EQ(maxRecords, 10u);
    EXPECT_TRUE(ReadDword(key, u"TOURNAMENT_ID", id));
    EXPECT_EQ(id, 0u);
    CWString title(u"not read");
    EXPECT_TRUE(ReadString(key, u"TOURNAMENT_TITLE", title));
    EXPECT_EQ(title.Length(), 0);
    for (const char16_t* name : {u"TOURNAMENT_START_DATE", u"TOURNAMENT_END_DATE", u"TOURNAMENT_SEED"}) {
        uint32_t number = 99;
        EXPECT_TRUE(ReadDword(key, name, number)) << CWString(name).ToUtf8();
        EXPECT_EQ(number, 0u) << CWString(name).ToUtf8();
    }
    CTournamentList again;
    again.OpenCurrentTournament();
    EXPECT_EQ(again.Count(), 1);
}

TEST_F(TournamentStore, LocalTournamentDeletedByHandComesBack)
{
    {
        // The renamed player is saved first. Finding "Player" after the key is deleted therefore
        // proves that a new record was made.
        CTournamentList list;
        TournamentRecord* local = list.OpenCurrentTournament();
        TournamentRecord renamed = *local;
        renamed.player = CWString("Kim");
        list.SaveTournament(renamed);
    }
    DeleteKeyTree(KeyAt(ChildPath(root_, CWString("0"))));
    CTournamentList list;
    EXPECT_EQ(list.OpenCurrentTournament()->player.ToUtf8(), "Player");
}

TEST_F(TournamentStore, CurrentIdNamingNoTournamentFallsBackInMemoryOnly)
{
    StoreTournament("12", 12, "Spring");
    StoreCurrentTournamentId(12);
    {
        CTournamentList list;
        EXPECT_EQ(list.OpenCurrentTournament()->title.ToUtf8(), "Spring");
        EXPECT_EQ(currentTournamentId, 12u);
    }
    // This leaves the current id pointing at nothing. The second list is a new one, so it cannot
    // answer from the record the first had loaded.
    DeleteKeyTree(KeyAt(ChildPath(root_, CWString("12"))));
    CTournamentList list;
    const TournamentRecord* t = list.OpenCurrentTournament();
    EXPECT_EQ(t->id, 0u);
    EXPECT_EQ(t->player.ToUtf8(), "Player");
    EXPECT_EQ(currentTournamentId, 0u);
    EXPECT_EQ(StoredCurrentId(0), 12u);  // until the player chooses again
}

TEST_F(TournamentStore, CurrentIdIsReadOnceAndWrittenWhenMissing)
{
    // No tournament has id 5 or 8 here: loading and storing the current id work on the number
    // without looking it up.
    currentTournamentId = 5;
    LoadCurrentTournamentId();  // nothing stored: the current value is written
    EXPECT_EQ(currentTournamentId, 5u);
    EXPECT_EQ(StoredCurrentId(0), 5u);
    StoreCurrentTournamentId(8);
    // Cleared so that the 8 can come only from the store.
    currentTournamentId = 0;
    LoadCurrentTournamentId();
    EXPECT_EQ(currentTournamentId, 8u);
}

TEST_F(TournamentStore, LoadReadsEveryTournamentWithDefaultsForMissingValues)
{
    CTournamentList empty;
    // Loading an empty root gives an empty list, without adding the local tournament, but still
    // remembers the root.
    empty.LoadTournaments(root_);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.RootPath().ToUtf8(), root_.ToUtf8());

    StoreTournament("7", 7, "Seven");
    // This record gets id 0 and an empty player, while its path ends in the key's name, 3, and not
    // in the id.
    WriteDword(KeyAt(ChildPath(root_, CWString("3"))), u"TOURNAMENT_SEED", 9);  // no id, no title
    CTournamentList list;
    list.LoadTournaments(root_);
    ASSERT_EQ(list.Count(), 2);
    // In the store's order: the order the keys were made.
    EXPECT_EQ(list.At(0)->title.ToUtf8(), "Seven");
    EXPECT_EQ(list.At(0)->id, 7u);
    EXPECT_EQ(list.At(0)->maxRecords, 10u);
    EXPECT_EQ(list.At(0)->path.ToUtf8(), root_.ToUtf8() + "\\7");
    EXPECT_EQ(list.At(1)->id, 0u);
    EXPECT_EQ(list.At(1)->seed, 9u);
    EXPECT_EQ(list.At(1)->player.Length(), 0);
    EXPECT_EQ(list.At(1)->path.ToUtf8(), root_.ToUtf8() + "\\3");
}

TEST_F(TournamentStore, IdStoredTwiceFindsTheFirstAndSavesTheLast)
{
    StoreTournament("5", 5, "first");
    StoreTournament("x", 5, "second");
    CTournamentList list;
    list.LoadTournaments(root_);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.FindTournament(5), list.At(0));
    EXPECT_EQ(list.FindTournament(6), nullptr);

    // The copy comes from the first record, yet the last one with id 5 receives it: the count
    // stays 2 and At(0) keeps its title.
    TournamentRecord update = *list.At(0);
    update.title = CWString("updated");
    TournamentRecord* saved = list.SaveTournament(update);
    EXPECT_EQ(saved, list.At(1));
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.At(0)->title.ToUtf8(), "first");
    EXPECT_EQ(saved->title.ToUtf8(), "updated");
    EXPECT_EQ(saved->path.ToUtf8(), root_.ToUtf8() + "\\5");  // the path follows the id
}

TEST_F(TournamentStore, SaveOfANewIdAppends)
{
    CTournamentList list;
    list.LoadTournaments(root_);
    TournamentRecord a;
    a.id = 21;
    a.title = CWString("A");
    list.SaveTournament(a);
    // Saving id 21 again replaces its record, so three saves leave two tournaments.
    a.title = CWString("A again");
    list.SaveTournament(a);
    TournamentRecord b;
    b.id = 22;
    list.SaveTournament(b);
    EXPECT_EQ(list.Count(), 2);

    CTournamentList reread;
    reread.LoadTournaments(root_);
    ASSERT_EQ(reread.Count(), 2);
    EXPECT_EQ(reread.At(0)->title.ToUtf8(), "A again");
    EXPECT_EQ(reread.At(1)->id, 22u);
}

TEST_F(TournamentStore, RemoveDeletesTheTournamentWithItsScores)
{
    StoreTournament("31", 31, "gone");
    StoreTournament("32", 32, "stays");
    CTournamentList list;
    list.LoadTournaments(root_);
    {
        // Gives tournament 31 a stored score, so that its removal has more to delete than the
        // tournament's own values.
        CScoreTable table;
        table.LoadScores(*list.At(0));
        auto r = std::make_unique<ScoreRecord>();
        r->score = 3;
        table.InsertScore(std::move(r));
        table.SaveScores();
    }
    // With two records the valid indexes are 0 and 1; -1 and 2 lie just outside and change
    // nothing.
    list.RemoveTournament(-1);
    list.RemoveTournament(2);
    EXPECT_EQ(list.Count(), 2);
    list.RemoveTournament(0);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0)->title.ToUtf8(), "stays");

    CTournamentList reread;
    reread.LoadTournaments(root_);
    ASSERT_EQ(reread.Count(), 1);
    EXPECT_EQ(reread.At(0)->id, 32u);
    CWString name;
    // Index 0 already finds no subkey, so nothing is left below the removed tournament.
    EXPECT_FALSE(EnumSubkey(KeyAt(ChildPath(root_, CWString("31"))), 0, name));
}
