#include "screens/Settings.h"

#include "core/RegistryStore.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "tournament/TournamentState.h"

bool burstBalls = true;
bool hidingBalls = false;

namespace {
uint32_t ReadOrDefault(const RegistryKey& key, const char16_t* name, uint32_t fallback)
{
    uint32_t value = fallback;
    if (!ReadDword(key, CWString(name), value)) {
        value = fallback;
        WriteDword(key, CWString(name), value);
    }
    return value;
}
}  // namespace

void LoadSettings()
{
    RegistryKey key;
    OpenAppKey(key);
    soundOn = ReadOrDefault(key, u"MUSIC_ONOFF", 1) != 0;
    const uint32_t percent = ReadOrDefault(key, u"SOUND_VOLUME", 50);
    SetVolume(static_cast<int>(static_cast<float>(percent) * 2.55f));
    musicOn = ReadOrDefault(key, u"BACK_MUSIC", 1) != 0;
    burstBalls = ReadOrDefault(key, u"BURST_BALLS", 1) != 0;
    hidingBalls = ReadOrDefault(key, u"HIDING_BALLS", 0) != 0;
    currentTournamentId = ReadOrDefault(key, u"CURRENT_TORNAMENT_ID", currentTournamentId);
}
