#include "sound/MusicModule.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/sys/ResourceDir.h"
#include "sound/SoundService.h"

namespace {

Mix_Music* LoadModule(const std::string& path)
{
    // The module backend is set up by opening the output.
    if (path.empty() || !SoundIsOpen()) return nullptr;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    // Named as a module so that no other decoder gets to guess at the file.
    return rw ? Mix_LoadMUSType_RW(rw, MUS_MOD, 1) : nullptr;
}

}  // namespace

CMusicModule::CMusicModule(uint32_t resourceId, const char16_t* resourceType)
    : resourceId_(resourceId), resourceType_(resourceType ? resourceType : u"")
{
    module_ = LoadModule(platform::ResourcePath(static_cast<int>(resourceId), resourceType));
}

CMusicModule::~CMusicModule()
{
    StopMusic();
    if (module_) Mix_FreeMusic(module_);
}
