#include "screens/Settings.h"

#include <algorithm>

#include "core/RegistryStore.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/TournamentState.h"

bool burstBalls = true;
bool hidingBalls = false;

namespace {

// Truncated in single precision, as 100 % must give 255 (in double it gives 254).
int VolumeLevel(uint32_t stored)
{
    // A percentage out of 0..100 gives a level out of 0..255, which counts as full; clamping
    // first keeps the product inside int.
    const int percent = std::clamp(static_cast<int32_t>(stored), -1, 101);
    return static_cast<int>(static_cast<float>(percent) * 2.55f);
}

}  // namespace

void LoadSettings()
{
    RegistryKey app;
    OpenAppKey(app);
    soundOn = ReadDwordOrWrite(app, setting::kSoundOn, 1) != 0;
    SetVolume(VolumeLevel(ReadDwordOrWrite(app, setting::kVolumePercent, 50)));
    musicOn = ReadDwordOrWrite(app, setting::kBackMusic, 1) != 0;
    burstBalls = ReadDwordOrWrite(app, setting::kBurstBalls, 1) != 0;
    hidingBalls = ReadDwordOrWrite(app, setting::kHidingBalls, 0) != 0;
    LoadCurrentTournamentId();
}
