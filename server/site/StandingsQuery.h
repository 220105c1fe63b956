#pragma once
// CStandingsQuery: the data the standings pages, the JSON API and the administration's lists
// show, read in the caller's transaction. Plain values out, so the renderers need no database.
#include <cstdint>
#include <optional>
#include <vector>

#include "store/Database.h"

enum class TourPhase { Upcoming, Running, Over };

// A tournament with what its headline shows.
struct TourView {
    TourRow tour;
    int64_t players = 0;            // players with a result
    std::optional<TableRow> leader; // the best result, if any

    TourPhase Phase(int64_t now) const
    {
        return now < tour.start ? TourPhase::Upcoming : now < tour.End() ? TourPhase::Running : TourPhase::Over;
    }
};

// One page of a tournament's table.
struct TablePage {
    TourView view;
    int64_t offset = 0;
    std::vector<TableRow> rows;
};

class CStandingsQuery {
public:
    static DbStatus LoadTour(CDbTransaction& txn, int64_t id, TourView& out);
    // Every tournament, by id.
    static DbStatus LoadAll(CDbTransaction& txn, std::vector<TourView>& out);
    // What the index shows: every tournament not over at `now`, and the `ended` that ended
    // last; the others' tables are not read, however many years of them there are.
    static DbStatus LoadCurrent(CDbTransaction& txn, int64_t now, size_t ended, std::vector<TourView>& out);
    // Rows offset.. of tournament `id`, at most `limit`.
    static DbStatus LoadPage(CDbTransaction& txn, int64_t id, int64_t offset, int32_t limit,
                             TablePage& out);

private:
    static DbStatus Complete(CDbTransaction& txn, TourView& view);
};

const char* PhaseName(TourPhase phase);  // "upcoming", "running", "over"
