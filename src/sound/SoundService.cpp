#include "sound/SoundService.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "sound/SoundState.h"

namespace {

constexpr int kRate = 11025;
constexpr int kEffectChannels = 8;
// About 46 ms at 11025 Hz: short enough that a click follows the tap.
constexpr int kBufferFrames = 512;
constexpr int kFullLevel = 255;
// libmodplug, SDL_mixer's module backend, follows SDL's music volume proportionally only up to
// half of its scale (beyond, its gain rises at a lower slope), and clamps 0 to its quietest
// non-silent setting. Music therefore maps onto the lower half, and level 0 pauses it.
constexpr int kMusicMixerFull = MIX_MAX_VOLUME / 2;

class CSoundSystem {
public:
    // Closed once more, if still open, when the program's static objects go.
    ~CSoundSystem() { CloseSound(); }

    bool open = false;
    int effectsLevel = kFullLevel;
    int musicLevel = kFullLevel;
    // A module asked for while the music level is 0, started when it rises.
    Mix_Music* waitingMusic = nullptr;
    int waitingLoops = 0;
};

CSoundSystem soundSystem;

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

int Scale(int level, int full) { return (EffectiveLevel(level) * full + kFullLevel / 2) / kFullLevel; }

void ApplyEffectsVolume()
{
    if (soundSystem.open) Mix_Volume(-1, EffectsMixerVolume(soundSystem.effectsLevel));
}

void ApplyMusicVolume()
{
    if (!soundSystem.open) return;
    if (soundSystem.musicLevel == 0) {
        // Paused before the volume changes, so no buffer is mixed at the backend's floor.
        Mix_PauseMusic();
        Mix_VolumeMusic(0);
        return;
    }
    Mix_VolumeMusic(MusicMixerVolume(soundSystem.musicLevel));
    Mix_ResumeMusic();
    if (soundSystem.waitingMusic) {
        Mix_PlayMusic(soundSystem.waitingMusic, soundSystem.waitingLoops);
        soundSystem.waitingMusic = nullptr;
    }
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
    StopMusic();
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

void PlayClick()
{
    if (soundOn) PlayEffect(clickEffect, false);
}

void PlayMusic(CMusicModule* music, bool loop)
{
    if (!soundSystem.open || !music || !music->Module()) return;
    // SDL_mixer would replace the playing module; the one player being busy drops the request.
    if (Mix_PlayingMusic() || soundSystem.waitingMusic) return;
    const int loops = loop ? -1 : 0;
    if (soundSystem.musicLevel == 0) {
        soundSystem.waitingMusic = music->Module();
        soundSystem.waitingLoops = loops;
        return;
    }
    Mix_PlayMusic(music->Module(), loops);
}

void StopMusic()
{
    if (!soundSystem.open) return;
    soundSystem.waitingMusic = nullptr;
    Mix_HaltMusic();
}

// Volume

int EffectsMixerVolume(int level) { return Scale(level, MIX_MAX_VOLUME); }
int MusicMixerVolume(int level) { return Scale(level, kMusicMixerFull); }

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
