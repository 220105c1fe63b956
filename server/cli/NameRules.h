#pragma once
// The rules for the names and titles the administration stores. Each check answers with the
// one rule the text breaks ("holds #"), or an empty string when it breaks none; an alias or
// title that passes is one the game can read back (IsSafeProtocolText).
#include <cstddef>
#include <string>
#include <string_view>

inline constexpr size_t kMaxAlias = 32;
inline constexpr size_t kMaxTitle = 100;

std::string UserNameProblem(std::string_view name);
std::string AliasProblem(std::string_view alias);
std::string TitleProblem(std::string_view title);
