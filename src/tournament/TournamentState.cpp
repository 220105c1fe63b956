/*
 * Keeps the current tournament id and the user name in the program key, opening the key anew for
 * each read or write.
 */
#include "tournament/TournamentState.h"

#include "core/RegistryStore.h"

uint32_t currentTournamentId = 0;
int32_t lastRecordedRank = -1;

namespace {
// This spelling is the name in the store; with another one, choices already saved would no longer
// be found.
const char16_t* const kCurrentTournamentId = u"CURRENT_TORNAMENT_ID";
const char16_t* const kUserAlias = u"USER_ALIAS";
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

CWString StoredUserAlias()
{
    RegistryKey key;
    OpenAppKey(key);
    CWString alias;
    ReadString(key, kUserAlias, alias);
    return alias;
}

void StoreUserAlias(const CWString& name)
{
    RegistryKey key;
    OpenAppKey(key);
    WriteString(key, kUserAlias, name);
}
