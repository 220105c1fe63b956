#pragma once
// Process-wide tournament state. Used by one thread at a time (see CScoreTable).
#include <cstdint>

#include "core/WString.h"

// The tournament the player has chosen (0: the local one); mirrored in the program key's
// CURRENT_TORNAMENT_ID.
extern uint32_t currentTournamentId;

// The table index at which the last local game was inserted; -1 when there is none.
extern int32_t lastRecordedRank;

// Program start: reads CURRENT_TORNAMENT_ID into currentTournamentId; when the value is missing,
// writes the current id so that it exists from then on.
void LoadCurrentTournamentId();

// The player's choice: sets currentTournamentId and writes it at once.
void StoreCurrentTournamentId(uint32_t id);

// USER_ALIAS of the program key: the user name of the last fully successful synchronisation;
// empty when there is none.
CWString StoredUserAlias();
void StoreUserAlias(const CWString& name);
