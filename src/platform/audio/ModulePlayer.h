#pragma once
// CModulePlayer: the music of the SDL mixer. Modules are rendered by libmodplug straight into
// SDL_mixer's music hook, so a looping tune starts over inside the same buffer, without the gap
// that a stop and a fresh start leave between two buffers. A module's loop also leaves out the
// digital silence at its very end (measured once, when it is loaded, on a copy rendered without
// interpolation), so the tune follows on at once.
//
// One player per process (SDL_mixer has one music hook). Threads: every call but the hook comes
// from the screen-code thread; the state the hook reads is guarded by the player's own lock.
//
// Volume: level 0..255 (out of range counts as 255), proportional, silent at 0; at 255 the
// music is 6 dB above libmodplug's own output, which puts the shipped tunes at the effects'
// loudness.
#include <memory>
#include <string>

#include "platform/audio/Audio.h"

class CModulePlayer {
public:
    // Feeds SDL_mixer's music hook from now on, for an open output of 16-bit samples at rate Hz
    // with that many channels. False (and no music) for more than two channels.
    static bool Attach(int rate, int channels);
    // Unhooks and forgets what played.
    static void Detach();

    // The module file read for the attached output; null when detached, not a module, or one that
    // plays for more than ten minutes (a damaged one may never end).
    static std::unique_ptr<CAudioModule> Load(const std::string& path);
    // From its start; one play at a time (a new one replaces what played).
    static void Play(const CAudioModule& module, bool loop);
    static void Stop();
    static void Pause();
    static void Resume();
    // Started and not stopped or ended (paused counts as playing).
    static bool Playing();
    static bool Paused();
    static std::string Title();
    static void SetLevel(int level);
    static int Level();
};
