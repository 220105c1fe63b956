#pragma once
// What a text the server sends to the game (a title, an alias) may hold: valid UTF-8 of at
// most `maxBytes` bytes, no control characters, none of the grammar's marks "#", "<", "%",
// and neither key word STATE nor ALIAS in any case, which the game would take for the answer's
// own fields.
#include <cstddef>
#include <string_view>

bool IsSafeProtocolText(std::string_view text, size_t maxBytes);
bool IsValidUtf8(std::string_view text);
