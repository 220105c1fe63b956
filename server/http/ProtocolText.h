#pragma once
// What a text the server sends to the game (a title, an alias) may hold: valid UTF-8 of at
// most `maxBytes` bytes, no control characters, and nothing the game's record reader would
// misread (net::CRecordWriter::IsWritable).
#include <cstddef>
#include <string_view>

bool IsSafeProtocolText(std::string_view text, size_t maxBytes);
bool IsValidUtf8(std::string_view text);
