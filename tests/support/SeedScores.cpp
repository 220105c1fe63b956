/*
 * Stores score history through the tournament list and score table classes. The tournament is
 * saved first, because the table is loaded for the record that save returns.
 */
#include "support/SeedScores.h"

#include <memory>

#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"

namespace testsupport {

TournamentRecord SeedScores(const TournamentRecord& tournament, const std::vector<SeedEntry>& entries)
{
    CTournamentList list;
    list.LoadTournaments(CTournamentList::TournamentsPath());
    // Copied out, since the list is local and the record is returned.
    const TournamentRecord saved = *list.SaveTournament(tournament);
    CScoreTable table;
    table.LoadScores(saved);
    for (const SeedEntry& e : entries) {
        auto record = std::make_unique<ScoreRecord>();
        record->score = e.score;
        record->playerName = CWString(e.name);
        record->date = e.date;
        record->log = CWString(e.log);
        table.InsertScore(std::move(record));
    }
    table.SaveScores();
    return saved;
}

TournamentRecord SeedLocalScores(const char* player, const std::vector<SeedEntry>& entries)
{
    // Only the player is set; the other fields keep their defaults.
    TournamentRecord local;
    local.player = CWString(player);
    return SeedScores(local, entries);
}

}  // namespace testsupport
