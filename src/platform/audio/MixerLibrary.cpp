/*
 * Binds the SDL_mixer and libmodplug functions by name at run time into one shared table. Get
 * loads it through platform::LoadOnce and can fail; Loaded is the short way for code that runs
 * after a successful Get.
 */
#include "platform/audio/MixerLibrary.h"

#include <cassert>

#include "platform/sys/SharedLibrary.h"

const CMixerLibrary* CMixerLibrary::Get(std::string& error) { return platform::LoadOnce<CMixerLibrary>(error); }

const CMixerLibrary& CMixerLibrary::Loaded()
{
    std::string error;
    const CMixerLibrary* library = Get(error);
    // The check vanishes under NDEBUG, so callers must already have had a non-null answer from
    // Get.
    assert(library && "the mixer library is used before an output opened");
    return *library;
}

bool CMixerLibrary::Load(std::string& error)
{
    platform::CSharedLibrary mixer, modplug;
    if (!mixer.Open(QUILLO_MIXER_SONAME, error) || !modplug.Open(QUILLO_MODPLUG_SONAME, error)) return false;
// The member's own name becomes the symbol looked up, so both must be spelled alike. A new member
// needs its line below or stays null.
#define QUILLO_BIND(library, name) library.Bind(name, #name, error)
    return QUILLO_BIND(mixer, Mix_OpenAudio) && QUILLO_BIND(mixer, Mix_CloseAudio) &&
           QUILLO_BIND(mixer, Mix_QuerySpec) && QUILLO_BIND(mixer, Mix_AllocateChannels) &&
           QUILLO_BIND(mixer, Mix_LoadWAV_RW) && QUILLO_BIND(mixer, Mix_FreeChunk) &&
           QUILLO_BIND(mixer, Mix_PlayChannelTimed) && QUILLO_BIND(mixer, Mix_HaltChannel) &&
           QUILLO_BIND(mixer, Mix_Playing) && QUILLO_BIND(mixer, Mix_Volume) &&
           QUILLO_BIND(mixer, Mix_SetPostMix) && QUILLO_BIND(mixer, Mix_HookMusic) &&
           QUILLO_BIND(modplug, ModPlug_Load) && QUILLO_BIND(modplug, ModPlug_Unload) &&
           QUILLO_BIND(modplug, ModPlug_Read) && QUILLO_BIND(modplug, ModPlug_Seek) &&
           QUILLO_BIND(modplug, ModPlug_GetName) && QUILLO_BIND(modplug, ModPlug_GetSettings) &&
           QUILLO_BIND(modplug, ModPlug_SetSettings);
#undef QUILLO_BIND
}
