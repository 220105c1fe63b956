#pragma once
// CPageRenderer: the standings pages as plain functions of their data: one HTML document each,
// with its style inline (no script, no outside file or font), readable from a phone's width up,
// in the game's colours. Every stored text is escaped; times show in the server's zone.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "site/StandingsQuery.h"

class CPageRenderer {
public:
    static constexpr int32_t kRowsPerPage = 100;
    static constexpr size_t kRecentlyEnded = 10;

    // `/`: running tournaments, those coming up, and the most recently ended.
    static std::string Index(const std::vector<TourView>& tours, int64_t now);
    // `/t/ID?page=N`: page `pageNumber` (from 1) of `pages`.
    static std::string Tournament(const TablePage& page, int64_t pageNumber, int64_t pages, int64_t now);
    // An error page in the same style: `heading` ("Not found") and a sentence.
    static std::string Problem(std::string_view heading, std::string_view message);

    // How many pages a table of `rows` rows takes (at least one, empty or not).
    static int64_t PageCount(int64_t rows);

    static std::string Escape(std::string_view text);
};
