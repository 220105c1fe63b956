/*
 * Turns loaded tournaments and table rows into JSON values, larger shapes being built from smaller
 * ones: Table uses Tournament and Row, and Tournament uses Row for its leader. The caller passes
 * the current time, which only decides the state.
 */
#include "site/ApiJson.h"

#include <cmath>

#include "site/TimeText.h"

int64_t CApiJson::ResultTime(const TableRow& row, const TourRow& tour)
{
    // The row holds its time as days since the tournament's start: 1.5 days is 129600 seconds
    // after it. Rounding, not truncating, keeps a fraction such as 59.9999 from losing a second.
    return tour.start + static_cast<int64_t>(std::llround(row.days * 86400.0));
}

Json CApiJson::Tournament(const TourView& view, int64_t now)
{
    const TourRow& t = view.tour;
    // Stays null, and is still written as a key, when there is no leader.
    Json leader = nullptr;
    if (view.leader) {
        leader = Row(*view.leader, t);
        leader.erase("rank");
    }
    return {{"id", t.id},
            {"title", t.title},
            {"state", PhaseName(view.Phase(now))},
            {"start", IsoDateTime(t.start)},
            {"end", IsoDateTime(t.End())},
            {"players", view.players},
            {"leader", leader}};
}

Json CApiJson::Row(const TableRow& row, const TourRow& tour)
{
    return {{"rank", row.rank},
            {"alias", row.alias},
            {"score", row.score},
            {"time", IsoDateTime(ResultTime(row, tour))}};
}

Json CApiJson::Table(const TablePage& page, int32_t limit, int64_t now)
{
    Json rows = Json::array();
    for (const TableRow& r : page.rows) rows.push_back(Row(r, page.view.tour));
    return {{"tournament", Tournament(page.view, now)},
            {"total", page.view.players},
            {"offset", page.offset},
            {"limit", limit},
            {"rows", rows}};
}

Json CApiJson::Error(const std::string& message) { return {{"error", message}}; }
