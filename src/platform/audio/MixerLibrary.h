#pragma once
// CMixerLibrary: SDL_mixer and libmodplug, the libraries under the SDL mixer, mapped on the first
// opening of an output instead of at start: they pull in the codec and sound-server libraries
// (FluidSynth, GLib, JACK, libsndfile...) and libmodplug builds its tables in a constructor, which
// a run that never opens an output does not need. The functions keep their C names and types.
//
// Threads: Get from the screen-code thread; the functions from any thread once it answered.
#include <SDL_mixer.h>
#include <libmodplug/modplug.h>

#include <string>

#include "platform/sys/SharedLibrary.h"

class CMixerLibrary {
public:
    // Loaded on the first call; null ever after, with the reason in `error`, when a library or a
    // function is missing.
    static const CMixerLibrary* Get(std::string& error);
    // The loaded one; only after Get answered it (the backend's objects exist only then).
    static const CMixerLibrary& Loaded();

    decltype(&::Mix_OpenAudio) Mix_OpenAudio = nullptr;
    decltype(&::Mix_CloseAudio) Mix_CloseAudio = nullptr;
    decltype(&::Mix_QuerySpec) Mix_QuerySpec = nullptr;
    decltype(&::Mix_AllocateChannels) Mix_AllocateChannels = nullptr;
    decltype(&::Mix_LoadWAV_RW) Mix_LoadWAV_RW = nullptr;
    decltype(&::Mix_FreeChunk) Mix_FreeChunk = nullptr;
    decltype(&::Mix_PlayChannelTimed) Mix_PlayChannelTimed = nullptr;
    decltype(&::Mix_HaltChannel) Mix_HaltChannel = nullptr;
    decltype(&::Mix_Playing) Mix_Playing = nullptr;
    decltype(&::Mix_Volume) Mix_Volume = nullptr;
    decltype(&::Mix_SetPostMix) Mix_SetPostMix = nullptr;
    decltype(&::Mix_HookMusic) Mix_HookMusic = nullptr;

    decltype(&::ModPlug_Load) ModPlug_Load = nullptr;
    decltype(&::ModPlug_Unload) ModPlug_Unload = nullptr;
    decltype(&::ModPlug_Read) ModPlug_Read = nullptr;
    decltype(&::ModPlug_Seek) ModPlug_Seek = nullptr;
    decltype(&::ModPlug_GetName) ModPlug_GetName = nullptr;
    decltype(&::ModPlug_GetSettings) ModPlug_GetSettings = nullptr;
    decltype(&::ModPlug_SetSettings) ModPlug_SetSettings = nullptr;

private:
    template <typename Library>
    friend const Library* platform::LoadOnce(std::string& error);
    bool Load(std::string& error);
};
