#include "sound/SoundService.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"

namespace {

constexpr int kRate = 11025;
constexpr int kEffectChannels = 8;
// About 46 ms at 11025 Hz: short enough that a click follows the tap.
constexpr int kBufferFrames = 512;
constexpr int kFullLevel = 255;

class CSoundSystem {
public:
    // Closed once more, if still open, when the program's static objects go.
    ~CSoundSystem() { CloseSound(); }

    bool open = false;
    int effectsLevel = kFullLevel;
    int musicLevel = kFullLevel;
};

CSoundSystem soundSystem;

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

void ApplyEffectsVolume()
{
    if (soundSystem.open) Mix_Volume(-1, MixerVolume(soundSystem.effectsLevel));
}

void ApplyMusicVolume()
{
    if (soundSystem.open) Mix_VolumeMusic(MixerVolume(soundSystem.musicLevel));
}

}  // namespace

// Lifecycle

void OpenSound()
{
    if (soundSystem.open) return;
    soundSystem.effectsLevel = kFullLevel;
    soundSystem.musicLevel = kFullLevel;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    // Without a module backend the music stays silent; effects still play.
    Mix_Init(MIX_INIT_MOD);
    if (Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(kEffectChannels);
    soundSystem.open = true;
    ApplyEffectsVolume();
    ApplyMusicVolume();
}

void CloseSound()
{
    if (!soundSystem.open) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    // Mix_Quit is left out on purpose: a module loaded now may be freed after the close, and
    // its backend must still be there then.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    soundSystem.open = false;
}

bool SoundIsOpen() { return soundSystem.open; }

// Playing

void PlayEffect(CSoundEffect* effect, bool loop)
{
    if (!soundSystem.open || !effect || !effect->Sample()) return;
    // Channel -1 is the first free one; with none free SDL_mixer refuses, which drops it.
    Mix_PlayChannel(-1, effect->Sample(), loop ? -1 : 0);
}

void StopAllEffects()
{
    if (soundSystem.open) Mix_HaltChannel(-1);
}

void PlayMusic(CMusicModule* music, bool loop)
{
    if (!soundSystem.open || !music || !music->Module()) return;
    // SDL_mixer would replace the playing module; the one player being busy drops the request.
    if (Mix_PlayingMusic()) return;
    Mix_PlayMusic(music->Module(), loop ? -1 : 0);
}

void StopMusic()
{
    if (soundSystem.open) Mix_HaltMusic();
}

// Volume

int MixerVolume(int level)
{
    return (EffectiveLevel(level) * MIX_MAX_VOLUME + kFullLevel / 2) / kFullLevel;
}

void SetEffectsVolume(int level)
{
    soundSystem.effectsLevel = EffectiveLevel(level);
    ApplyEffectsVolume();
}

void SetMusicVolume(int level)
{
    soundSystem.musicLevel = EffectiveLevel(level);
    ApplyMusicVolume();
}

int GetEffectsVolume() { return soundSystem.effectsLevel; }
int GetMusicVolume() { return soundSystem.musicLevel; }

void SetVolume(int level)
{
    SetEffectsVolume(level);
    SetMusicVolume(level);
}

int GetVolume() { return std::max(soundSystem.effectsLevel, soundSystem.musicLevel); }
