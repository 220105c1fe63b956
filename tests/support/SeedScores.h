#pragma once
// Putting a tournament with its score table into the open store, as a finished history of games.
#include <cstdint>
#include <vector>

#include "tournament/TournamentRecord.h"

namespace testsupport {

struct SeedEntry {
    uint32_t score;
    const char* name;
    uint32_t date = 0;
    const char* log = "";  // the game event log, as a game played here leaves it
};

// Saves `tournament` (created when its id is new) and inserts the entries into its table by the
// ranking rule; answers the tournament as stored.
TournamentRecord SeedScores(const TournamentRecord& tournament, const std::vector<SeedEntry>& entries);

// The local tournament, played under `player`.
TournamentRecord SeedLocalScores(const char* player, const std::vector<SeedEntry>& entries);

}  // namespace testsupport
