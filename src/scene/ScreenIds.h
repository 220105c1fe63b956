#pragma once
// The program's screen ids, the one place they are spelt. Screens switch to each other by id, so
// a screen needs no header of the one it leads to; the registry pushes the splash first.
#include <cstdint>

namespace screenid {
constexpr int32_t kSplash = 0;
constexpr int32_t kMainMenu = 1;
constexpr int32_t kGame = 2;
constexpr int32_t kHelp = 3;
constexpr int32_t kScoreTable = 4;
constexpr int32_t kOptions = 5;
constexpr int32_t kTournaments = 9;
constexpr int32_t kResultEntry = 100;
}  // namespace screenid
