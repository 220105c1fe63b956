#pragma once
// The program's icon: the splash logo's four balls, two by two, on a transparent ground. Written
// as hicolor PNGs of the usual sizes and one scalable SVG, the same bytes on every run.
#include <string>

namespace assetgen {

// Sizes of the PNG icons, in pixels (square).
inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// Writes quillo-SIZE.png for every size and quillo.svg into dir; false when a file failed.
bool WriteIcons(const std::string& dir);

}  // namespace assetgen
