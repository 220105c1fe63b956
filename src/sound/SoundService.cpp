#include "sound/SoundService.h"

#include <algorithm>

#include "platform/audio/Audio.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "sound/SoundState.h"

namespace {

// A desktop rate, so the tunes' highs are heard; the 8000 Hz effects are resampled on loading.
constexpr int kRate = 48000;
constexpr int kEffectChannels = 8;
// About 21 ms at 48 kHz: short enough that a click follows the tap.
constexpr int kBufferFrames = 1024;
constexpr int kFullLevel = 255;

struct SoundSystem {
    bool open = false;
    int effectsLevel = kFullLevel;
    int musicLevel = kFullLevel;
    // A module asked for while the music level is 0, started when it rises.
    const CAudioModule* waitingMusic = nullptr;
    bool waitingLoops = false;
};

SoundSystem soundSystem;

CAudio& Mixer() { return audio::Current(); }

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

void ApplyEffectsVolume()
{
    if (soundSystem.open) Mixer().SetEffectsVolume(soundSystem.effectsLevel);
}

void ApplyMusicVolume()
{
    if (!soundSystem.open) return;
    if (soundSystem.musicLevel == 0) {
        // The module backend clamps 0 to its quietest non-silent setting, so level 0 pauses the
        // music, before the volume changes, so no buffer is mixed at that floor.
        Mixer().PauseModule();
        Mixer().SetMusicVolume(0);
        return;
    }
    Mixer().SetMusicVolume(soundSystem.musicLevel);
    Mixer().ResumeModule();
    if (soundSystem.waitingMusic) {
        Mixer().PlayModule(*soundSystem.waitingMusic, soundSystem.waitingLoops);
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
    if (!Mixer().Open(kRate, kEffectChannels, kBufferFrames)) return;
    soundSystem.open = true;
    ApplyEffectsVolume();
    ApplyMusicVolume();
}

void CloseSound()
{
    if (!soundSystem.open) return;
    Mixer().StopEffects();
    StopMusic();
    Mixer().Close();
    soundSystem.open = false;
}

bool SoundIsOpen() { return soundSystem.open; }

// Playing

void PlayEffect(CSoundEffect* effect, bool loop)
{
    if (!soundSystem.open || !effect || !effect->Sample()) return;
    // With every channel busy the mixer refuses, which drops it.
    Mixer().PlayEffect(*effect->Sample(), loop);
}

void StopAllEffects()
{
    if (soundSystem.open) Mixer().StopEffects();
}

void PlayClick()
{
    if (soundOn) PlayEffect(clickEffect, false);
}

void PlayMusic(CMusicModule* music, bool loop)
{
    if (!soundSystem.open || !music || !music->Module()) return;
    // The mixer would replace the playing module; the one player being busy drops the request.
    if (Mixer().ModulePlaying() || soundSystem.waitingMusic) return;
    if (soundSystem.musicLevel == 0) {
        soundSystem.waitingMusic = music->Module();
        soundSystem.waitingLoops = loop;
        return;
    }
    Mixer().PlayModule(*music->Module(), loop);
}

void StopMusic()
{
    if (!soundSystem.open) return;
    soundSystem.waitingMusic = nullptr;
    Mixer().StopModule();
}

// Volume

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
