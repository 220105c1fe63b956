#include "screens/Settings.h"

#include <algorithm>

#include "core/RegistryStore.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/TournamentState.h"

bool burstBalls = true;
bool hidingBalls = false;

namespace {

uint32_t ReadOrWriteDefault(const RegistryKey& key, const char16_t* name, uint32_t fallback)
{
    uint32_t value = fallback;
    if (!ReadDword(key, name, value)) WriteDword(key, name, fallback);
    return value;
}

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
    soundOn = ReadOrWriteDefault(app, u"MUSIC_ONOFF", 1) != 0;
    SetVolume(VolumeLevel(ReadOrWriteDefault(app, u"SOUND_VOLUME", 50)));
    musicOn = ReadOrWriteDefault(app, u"BACK_MUSIC", 1) != 0;
    burstBalls = ReadOrWriteDefault(app, u"BURST_BALLS", 1) != 0;
    hidingBalls = ReadOrWriteDefault(app, u"HIDING_BALLS", 0) != 0;
    LoadCurrentTournamentId();
}
