#include "sound/MusicModule.h"

#include "platform/sys/ResourceDir.h"
#include "sound/SoundService.h"

CMusicModule::CMusicModule(uint32_t resourceId, const char16_t* resourceType)
    : resourceId_(resourceId), resourceType_(resourceType ? resourceType : u"")
{
    const std::string path = platform::ResourcePath(static_cast<int>(resourceId), resourceType);
    if (!path.empty()) module_ = audio::Current().LoadModule(path);
}

CMusicModule::~CMusicModule()
{
    StopMusic();
}
