// Effect and music files through the loaders the game uses: the bytes as the click's WAVE file or
// as the menu's module, loaded by the sound objects on SDL_mixer (dummy driver) with the game's
// checks in front, played a moment and freed while playing. Input: one byte (bit 0: module, else
// effect), then the file.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "FuzzFiles.h"
#include "platform/sys/ResourceDir.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "sound/SoundService.h"

namespace {

bool OpenOnce()
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string& folder = fuzzfiles::Folder();
    std::filesystem::create_directories(folder + "/sounds");
    std::filesystem::create_directories(folder + "/music");
    platform::SetResourceDir(folder);
    OpenSound();
    return SoundIsOpen();
}

// Written as the resource's file, loaded the way the caches load it, played, and freed while
// it plays.
template <typename T>
void LoadAndPlay(int id, const char16_t* type, const uint8_t* data, size_t size, void (*play)(T*, bool))
{
    fuzzfiles::Write(platform::ResourcePath(id, type), data, size);
    auto* sound = new T(static_cast<uint32_t>(id), type);
    sound->AddRef();
    play(sound, true);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    sound->Release(true);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool open = OpenOnce();
    if (!open) std::abort();
    if (size < 1) return 0;
    const bool module = (data[0] & 1) != 0;
    ++data;
    --size;
    if (module) LoadAndPlay<CMusicModule>(150, u"PTMOD", data, size, PlayMusic);
    else LoadAndPlay<CSoundEffect>(124, u"WAVE", data, size, PlayEffect);
    return 0;
}
