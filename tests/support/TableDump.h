#pragma once
// Reading the score table out of a dump of the built game.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testsupport {

// The layer-100 texts, one line per row from the top, cells left to right joined by "|"
// (number elements by their value).
std::vector<std::string> TableLines(const nlohmann::json& dump);

// Tops of the layer-99 bars, top first: the title bar, the highlight if any, the bottom bar.
std::vector<int> BarTops(const nlohmann::json& dump);

}  // namespace testsupport
