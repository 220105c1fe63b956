#include "tournament/TournamentState.h"

#include "core/RegistryStore.h"

uint32_t currentTournamentId = 0;
int32_t lastRecordedRank = -1;

namespace {
const char16_t* const kCurrentTournamentId = u"CURRENT_TORNAMENT_ID";
}  // namespace

void LoadCurrentTournamentId()
{
    RegistryKey key;
    OpenAppKey(key);
    currentTournamentId = ReadDwordOrWrite(key, kCurrentTournamentId, currentTournamentId);
}

void StoreCurrentTournamentId(uint32_t id)
{
    currentTournamentId = id;
    RegistryKey key;
    OpenAppKey(key);
    WriteDword(key, kCurrentTournamentId, currentTournamentId);
}
