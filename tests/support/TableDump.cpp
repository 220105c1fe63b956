/*
 * Rebuilds the visible table from the flat element list of a dump, using positions alone to find
 * rows and columns.
 */
#include "support/TableDump.h"

#include <algorithm>
#include <map>

namespace testsupport {

std::vector<std::string> TableLines(const nlohmann::json& dump)
{
    std::map<int, std::map<int, std::string>> rows;
    for (const auto& e : dump["elements"]) {
        if (e["z"] != 100) continue;
        const std::string cell = e["value"].is_null() ? e["text"].get<std::string>()
                                                      : std::to_string(e["value"].get<int>());
        // Keyed by vertical centre, so cells of different heights share a row: y 40 with height 12
        // and y 42 with height 8 both give 46. The nested maps then sort rows downwards and cells
        // rightwards.
        rows[e["y"].get<int>() + e["height"].get<int>() / 2][e["x"].get<int>()] = cell;
    }
    std::vector<std::string> lines;
    for (const auto& [y, cells] : rows) {
        std::string line;
        for (const auto& [x, cell] : cells) line += (line.empty() ? "" : "|") + cell;
        lines.push_back(line);
    }
    return lines;
}

std::vector<int> BarTops(const nlohmann::json& dump)
{
    std::vector<int> tops;
    for (const auto& e : dump["elements"])
        if (e["class"] == "CFilledRect" && e["z"] == 99) tops.push_back(e["y"].get<int>());
    // Sorted here so the result doesn't depend on the order of elements in the dump.
    std::sort(tops.begin(), tops.end());
    return tops;
}

}  // namespace testsupport
