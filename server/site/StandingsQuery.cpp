/*
 * Builds tournament views out of several reads in the caller's transaction. The loaders fetch the
 * tournament rows first, and Complete then adds the player count and the leader to each. The first
 * status other than Ok stops the work and is returned, so the output is complete only on Ok.
 */
#include "site/StandingsQuery.h"

#include <algorithm>

const char* PhaseName(TourPhase phase)
{
    switch (phase) {
    case TourPhase::Upcoming: return "upcoming";
    case TourPhase::Running: return "running";
    case TourPhase::Over: return "over";
    }
    return "";
}

DbStatus CStandingsQuery::Complete(CDbTransaction& txn, TourView& view)
{
    DbStatus s = txn.CountResults(view.tour.id, view.players);
    std::vector<TableRow> best;
    if (s == DbStatus::Ok) s = txn.ReadTablePage(view.tour.id, 0, 1, best);
    // A reused view would otherwise keep its earlier leader when the table has no rows.
    view.leader.reset();
    if (!best.empty()) view.leader = best.front();
    return s;
}

DbStatus CStandingsQuery::LoadTour(CDbTransaction& txn, int64_t id, TourView& out)
{
    DbStatus s = txn.FindTour(id, out.tour);
    return s == DbStatus::Ok ? Complete(txn, out) : s;
}

DbStatus CStandingsQuery::LoadAll(CDbTransaction& txn, std::vector<TourView>& out)
{
    out.clear();
    std::vector<TourRow> tours;
    DbStatus s = txn.ListTours(-1, tours);
    for (size_t i = 0; s == DbStatus::Ok && i < tours.size(); ++i) {
        out.push_back(TourView{tours[i], 0, std::nullopt});
        s = Complete(txn, out.back());
    }
    return s;
}

DbStatus CStandingsQuery::LoadCurrent(CDbTransaction& txn, int64_t now, size_t ended, std::vector<TourView>& out)
{
    out.clear();
    std::vector<TourRow> tours;
    DbStatus s = txn.ListTours(-1, tours);
    if (s != DbStatus::Ok) return s;
    // The ended ones, latest end first, cut to `ended`; the rest keep their order.
    auto over = std::stable_partition(tours.begin(), tours.end(), [now](const TourRow& t) { return now < t.End(); });
    std::stable_sort(over, tours.end(), [](const TourRow& a, const TourRow& b) { return a.End() > b.End(); });
    // Cutting before the loop spares the dropped tournaments their two reads: with 5 over and
    // `ended` 3, the two that ended earliest go here.
    if (static_cast<size_t>(tours.end() - over) > ended) tours.erase(over + static_cast<ptrdiff_t>(ended), tours.end());
    for (size_t i = 0; s == DbStatus::Ok && i < tours.size(); ++i) {
        out.push_back(TourView{tours[i], 0, std::nullopt});
        s = Complete(txn, out.back());
    }
    return s;
}

DbStatus CStandingsQuery::LoadPage(CDbTransaction& txn, int64_t id, int64_t offset, int32_t limit,
                                   TablePage& out)
{
    out.offset = offset;
    // Loading the view first lets an id without a tournament end with FindTour's status instead of
    // looking like an empty page.
    DbStatus s = LoadTour(txn, id, out.view);
    if (s == DbStatus::Ok) s = txn.ReadTablePage(id, offset, limit, out.rows);
    return s;
}
