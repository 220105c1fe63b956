/*
 * Parses the log in one pass, entry by entry, and refuses the whole text at the first malformed
 * entry.
 */
#include "net/GameLogReader.h"

namespace net {
namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool CGameLogReader::Parse(std::string_view text, std::vector<GameLogEntry>& out)
{
    out.clear();
    if (text.empty() || text.size() > kMaxText) return false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('/', at);
        // Two code digits and one to eight value digits.
        if (end == std::string_view::npos || end - at < 3 || end - at > 10) return false;
        uint32_t fields[2] = {0, 0};
        for (size_t i = at; i < end; ++i) {
            int d = HexDigit(text[i]);
            if (d < 0) return false;
            // The first two digits build the code, the rest the value: "0A1F/" gives code 10 and
            // value 31.
            uint32_t& field = fields[i < at + 2 ? 0 : 1];
            field = field * 16 + static_cast<uint32_t>(d);
        }
        // Eight digits exactly fill 32 bits, so the value FFFFFFFF comes out as -1.
        out.push_back({static_cast<int32_t>(fields[0]), static_cast<int32_t>(fields[1])});
        at = end + 1;
    }
    return true;
}

}  // namespace net
