#pragma once
// The player's six settings in the store under the program's key, and their live values.
// LoadSettings reads them once at start-up; a value that cannot be read gets its default,
// which is written back. Screen-code thread only.
#include "tournament/TournamentState.h"  // currentTournamentId

extern bool burstBalls;
extern bool hidingBalls;

void LoadSettings();
