// The store's value decoding: values of any type and length put where the game looks for its
// settings, tournaments and score records, then read back by the game's own loaders and the
// registry routines. Input: entries of key (1 byte), value name (1 byte), type (4 bytes), data
// length (2 bytes, little-endian) and the data.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/RegistryStore.h"
#include "platform/store/SqliteStore.h"
#include "platform/store/Store.h"
#include "platform/store/StoreTransaction.h"
#include "screens/Settings.h"
#include "tournament/DateText.h"
#include "tournament/ScoreTable.h"
#include "tournament/TournamentList.h"
#include "tournament/TournamentState.h"

namespace {

const char* const kKeys[] = {
    "Software\\ke-vor\\Quillo",
    "Software\\ke-vor\\Quillo\\Tournaments\\0",
    "Software\\ke-vor\\Quillo\\Tournaments\\7",
    "Software\\ke-vor\\Quillo\\Tournaments\\0\\0",
    "Software\\ke-vor\\Quillo\\Tournaments\\0\\1",
    "Software\\ke-vor\\Quillo\\Tournaments\\7\\0",
};
// Picked by an entry's second byte modulo the count of 19, so byte 20 gives SOUND_VOLUME.
// Reordering this list or kKeys changes what saved inputs decode to.
const char* const kNames[] = {
    "MUSIC_ONOFF", "SOUND_VOLUME", "BACK_MUSIC", "BURST_BALLS", "HIDING_BALLS", "CURRENT_TORNAMENT_ID",
    "USER_ALIAS", "TOURNAMENT_PLAYER", "TOURNAMENT_TITLE", "TOURNAMENT_START_DATE", "TOURNAMENT_END_DATE",
    "TOURNAMENT_ID", "TOURNAMENT_SEED", "TOURNAMENT_MAX_RECORDS", "PLAYER_NAME", "SCORE_DATE", "SCORE",
    "SCORE_LOG_LEN", "SCORE_LOG",
};
constexpr size_t kKeyCount = sizeof kKeys / sizeof kKeys[0];
constexpr size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Any key can be paired with any name, type and length, so a loader may meet a number where it
// expects text, or data of the wrong size for its type.
void PutValues(const uint8_t* data, size_t size)
{
    platform::CSqliteStore* store = platform::CurrentStore();
    platform::StoreTransaction scope;
    // An entry needs its whole 8-byte header; a shorter tail is ignored. Each pass moves on by at
    // least 8, so the loop ends even when the data length is 0.
    for (size_t at = 0; at + 8 <= size;) {
        const char* key = kKeys[data[at] % kKeyCount];
        const char* name = kNames[data[at + 1] % kNameCount];
        // The top byte is widened to unsigned before the shift: as a promoted int, 0x80 << 24
        // would not fit.
        const uint32_t type = data[at + 2] | data[at + 3] << 8 | data[at + 4] << 16 | uint32_t(data[at + 5]) << 24;
        size_t length = data[at + 6] | data[at + 7] << 8;
        at += 8;
        // The claimed length is cut to what is left. With 12 bytes in all and one header read, a
        // claim of 500 becomes 4. `at` never passes `size`, so the subtraction cannot wrap.
        length = std::min(length, size - at);
        int64_t id = 0;
        if (!store->CreateKey(HKEY_CURRENT_USER, key, id)) std::abort();
        if (!store->WriteValue(id, name, type, std::vector<uint8_t>(data + at, data + at + length))) std::abort();
        at += length;
    }
    if (!scope.Commit()) std::abort();
}

void ReadEverything()
{
    LoadSettings();
    CTournamentList list;
    // Whatever the stored values say, the list must still produce a current tournament; null
    // counts as a failure here.
    const TournamentRecord* current = list.OpenCurrentTournament();
    if (current == nullptr) std::abort();
    for (int i = 0; i < list.Count(); ++i) {
        const TournamentRecord& t = *list.At(i);
        // The text is dropped: the call is made only to run the date formatting on arbitrary
        // stored values.
        EndDateText(t.endDate);
        CScoreTable table;
        table.LoadScores(t);
        for (int r = 0; r < table.Count(); ++r) ScoreDateText(t, *table.GetScore(r));
    }
    RegistryKey key;
    for (const char* path : kKeys) {
        SetKey(key, CWString::FromUtf8(path));
        for (const char* name : kNames) {
            const CWString wide = CWString::FromUtf8(name);
            CWString text(u"default");
            // The limit of 3 is shorter than the 7 characters of "default", so the length is
            // checked only when the read reports success.
            if (ReadString(key, wide, text, 3) && text.Length() > 3) std::abort();
            uint32_t number = 0;
            ReadDword(key, wide, number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string message;
    platform::OpenStore("", message);  // a fresh store in memory each time
    // This global outlives a call, and the fuzzer makes many calls in one process; without the
    // reset, one input's tournament would carry over into the next.
    currentTournamentId = 0;
    PutValues(data, size);
    ReadEverything();
    platform::CloseStore();
    return 0;
}
