#pragma once
// CApiJson: the JSON shapes of the API, also printed by the administration's --json. Times are
// ISO 8601 in the server's zone with its offset; a result's time is when it was made.
//
//   tournament: {"id", "title", "state" ("upcoming"|"running"|"over"), "start", "end",
//                "players", "leader" (a row without rank, or null)}
//   row:        {"rank", "alias", "score", "time"}
//   table:      {"tournament": tournament, "total", "offset", "limit", "rows": [row...]}
#include <cstdint>

#include <nlohmann/json.hpp>

#include "site/StandingsQuery.h"

// Keys stay in the documented order.
using Json = nlohmann::ordered_json;

class CApiJson {
public:
    static Json Tournament(const TourView& view, int64_t now);
    static Json Row(const TableRow& row, const TourRow& tour);
    static Json Table(const TablePage& page, int32_t limit, int64_t now);
    static Json Error(const std::string& message);  // {"error": message}

    // When a result was made, in seconds since 1970.
    static int64_t ResultTime(const TableRow& row, const TourRow& tour);
};
