// The game's reading of a game-port answer, from raw bytes: decoding, the three requests' answer
// readers, and the record grammar on both text widths, which must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "net/GamePortNames.h"
#include "net/RecordGrammar.h"
#include "tournament/GamePort.h"
#include "tournament/ResponseText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const CWString page = DecodeResponseBytes(bytes);

    std::vector<TournamentRecord> tournaments;
    (void)ReadTournamentList(page, 1800000000u, tournaments);
    std::vector<ScoreRecord> scores;
    (void)ReadTournamentTable(page, scores);
    (void)ReadGameAnswer(page);

    // Byte for byte widening keeps every ASCII mark in place, so both readers see the same records.
    const std::u16string wide(bytes.begin(), bytes.end());
    for (size_t fields : {size_t(1), net::kScoreFields, net::kTournamentFields}) {
        if (net::ReadRecords(std::string_view(bytes), fields).size() !=
            net::ReadRecords(std::u16string_view(wide), fields).size())
            std::abort();
    }
    std::string state;
    (void)net::FindField(bytes, net::kStateKey, net::kFieldTerminator, state);
    return 0;
}
