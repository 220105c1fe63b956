// The game log reader, which the tournament server runs on every sent log: any bytes either are
// refused or read into entries that, written back in the game's form, read again the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/GameLogReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<net::GameLogEntry> entries;
    if (!net::CGameLogReader::Parse(text, entries)) return 0;
    if (entries.empty()) std::abort();
    std::string again;
    char item[24];
    for (const net::GameLogEntry& e : entries) {
        if (e.code < 0 || e.code > 0xFF) std::abort();
        std::snprintf(item, sizeof item, "%02X%X/", static_cast<unsigned>(e.code), static_cast<unsigned>(e.value));
        again += item;
    }
    std::vector<net::GameLogEntry> reread;
    if (!net::CGameLogReader::Parse(again, reread) || reread.size() != entries.size()) std::abort();
    for (size_t i = 0; i < entries.size(); ++i)
        if (reread[i].code != entries[i].code || reread[i].value != entries[i].value) std::abort();
    return 0;
}
