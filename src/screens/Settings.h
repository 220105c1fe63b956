#pragma once
// The player's six settings, kept in the store under the program's key as 32-bit numbers:
// MUSIC_ONOFF (soundOn), SOUND_VOLUME (percent, the sound service's level), BACK_MUSIC
// (musicOn), BURST_BALLS, HIDING_BALLS and CURRENT_TORNAMENT_ID. Any non-zero switch is on.
// The options screen writes them back; the live values below are read by the board, the game
// screen and the tournament records. Screen-code thread only.
#include <cstdint>

#include "tournament/TournamentState.h"  // currentTournamentId, the sixth value

// The stored names of the first five; the sixth is the tournament state's.
namespace setting {
inline constexpr const char16_t* kSoundOn = u"MUSIC_ONOFF";
inline constexpr const char16_t* kVolumePercent = u"SOUND_VOLUME";
inline constexpr const char16_t* kBackMusic = u"BACK_MUSIC";
inline constexpr const char16_t* kBurstBalls = u"BURST_BALLS";
inline constexpr const char16_t* kHidingBalls = u"HIDING_BALLS";
}  // namespace setting

extern bool burstBalls;    // completed blocks burst into flying pieces
extern bool hidingBalls;   // completed blocks fade away in place

// Loads the six values into their live values, once at start-up. A value that cannot be read
// gets its default, which is also written to the store.
void LoadSettings();
