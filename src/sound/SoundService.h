#pragma once
// The sound service: one process-wide sound system over the platform's mixer (audio::Current()).
// Music (one player) and effects (8 channels) mix together on the mixer's own thread; every call
// here comes from the screen-code thread, and the mixer takes its own lock around each play, stop
// and mix step.
//
// Nothing here reports failure. When the output cannot be opened the service stays closed and
// every play and stop call does nothing, so the game runs on without sound.
//
// Volume levels run from 0 (silent) to 255 (full); loudness in between is proportional. A level
// below 0 or above 255 counts as 255. While the music level is 0 the music player holds still
// (a module started then begins when the level rises), since the backend's quietest setting
// is not silent.

class CSoundEffect;
class CMusicModule;

// Opens the audio output at 48000 Hz (or the nearest rate the device takes), 16-bit stereo,
// 8 effect channels and the music player; both volumes start at 255. Does nothing when open.
void OpenSound();
// Stops everything and releases the device. Does nothing when closed.
void CloseSound();
bool SoundIsOpen();

// Starts the effect on the first free channel; dropped when all 8 are busy or it has no sample.
void PlayEffect(CSoundEffect* effect, bool loop);
void StopAllEffects();
// The click that every button plays first (clickEffect), when sound is on.
void PlayClick();
// Starts the module on the music player; dropped while music plays or when it has no data.
void PlayMusic(CMusicModule* music, bool loop);
void StopMusic();

void SetEffectsVolume(int level);
void SetMusicVolume(int level);
// The levels last set (out-of-range levels already counted as 255). They are kept while the
// service is closed and reset to 255 when it opens.
int GetEffectsVolume();
int GetMusicVolume();
void SetVolume(int level);
// The larger of the two.
int GetVolume();
