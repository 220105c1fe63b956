// A tournament with its table in one call, on both engines: it must answer exactly what
// FindTour and then ReadTable of the tournament's size answer.
#include <gtest/gtest.h>

#include "server/support/EngineFixture.h"

using namespace servertest;

namespace {

class TourTableTest : public CEngineFixture {};

std::string Text(const std::vector<TableRow>& rows)
{
    std::string out;
    for (const TableRow& r : rows)
        out += r.alias + " " + std::to_string(r.score) + " " + std::to_string(r.days) + " #" + std::to_string(r.rank) + "\n";
    return out;
}

TEST_P(TourTableTest, AnswersTheTournamentAndItsTableAsTwoReadsWould)
{
    const int64_t full = AddTour("Full", 1000, 3, 1, 2);  // a table of 2 rows: the cut splits a tie
    const int64_t empty = AddTour("Empty", 2000, 5, 2, 10);
    const int64_t wide = AddTour("Wide", 3000, 7, 3, 10);
    int64_t users[5];
    for (int i = 0; i < 5; ++i) users[i] = AddUser("u" + std::to_string(i), "pw", std::string(1, char('E' - i)));
    // Ties on score and on time, so the alias decides some places.
    const uint32_t scores[] = {500, 700, 700, 700, 100};
    const double days[] = {0.5, 0.25, 0.25, 0.125, 0.5};
    for (int i = 0; i < 5; ++i) {
        AddResult(full, users[i], scores[i], days[i], "A1" + std::to_string(i) + "/");
        AddResult(wide, users[i], scores[i] + 1, days[i], "A2" + std::to_string(i) + "/");
    }

    for (const int64_t id : {full, empty, wide, wide + 100}) {
        auto txn = Db().Begin(CDatabase::Mode::Read);
        ASSERT_TRUE(txn);
        TourRow expectedTour;
        std::vector<TableRow> expectedRows;
        const DbStatus expected = txn->FindTour(id, expectedTour);
        if (expected == DbStatus::Ok) {
            ASSERT_EQ(txn->ReadTable(id, expectedTour.size, expectedRows), DbStatus::Ok);
        }

        TourRow tour;
        std::vector<TableRow> rows;
        ASSERT_EQ(txn->ReadTourTable(id, tour, rows), expected) << id;
        if (expected != DbStatus::Ok) continue;
        EXPECT_EQ(tour.title, expectedTour.title);
        EXPECT_EQ(tour.start, expectedTour.start);
        EXPECT_EQ(tour.days, expectedTour.days);
        EXPECT_EQ(tour.seed, expectedTour.seed);
        EXPECT_EQ(tour.size, expectedTour.size);
        EXPECT_EQ(tour.End(), expectedTour.End());
        EXPECT_EQ(tour.verified, expectedTour.verified);
        EXPECT_EQ(Text(rows), Text(expectedRows)) << tour.title;
    }
    // The oracle itself, for the tournament cut inside a tie of score and time.
    auto txn = Db().Begin(CDatabase::Mode::Read);
    TourRow tour;
    std::vector<TableRow> rows;
    ASSERT_EQ(txn->ReadTourTable(full, tour, rows), DbStatus::Ok);
    EXPECT_EQ(Text(rows), "B 700 0.125000 #1\nC 700 0.250000 #1\n");
}

INSTANTIATE_TEST_SUITE_P(Engines, TourTableTest, testing::Values(Engine::Sqlite, Engine::Postgres), EngineName);

}  // namespace
