#pragma once
// CGameLogReader: reads the game log's text form (the "&log=" field) back into entries, for
// whoever must judge a log (the tournament server). Per entry: a two-digit upper-case hex code, a value of one to
// eight upper-case hex digits (a 32-bit pattern), then "/". Anything else, an empty text or a
// text over kMaxText bytes, is refused. No dependency beyond the standard library.
#include <cstdint>
#include <string_view>
#include <vector>

namespace net {

struct GameLogEntry {
    int32_t code;
    int32_t value;
};

class CGameLogReader {
public:
    static constexpr size_t kMaxText = 32 * 1024;

    // False (and `out` unspecified) when `text` is not a well-formed log.
    static bool Parse(std::string_view text, std::vector<GameLogEntry>& out);
};

}  // namespace net
