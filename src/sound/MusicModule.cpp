#include "sound/MusicModule.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/sys/ResourceDir.h"
#include "platform/sys/ResourceFailure.h"
#include "sound/SoundService.h"

namespace {

constexpr size_t kHeaderBytes = 1084;  // title, 31 sample headers, order table, tag
constexpr size_t kPatternBytes = 64 * 4 * 4;  // 64 rows of 4 channels of 4 bytes

uint32_t Be16(const std::string& b, size_t at)
{
    return static_cast<uint8_t>(b[at]) << 8 | static_cast<uint8_t>(b[at + 1]);
}

// The game's music is four-channel "M.K." modules. Empty when the file is one and holds every
// pattern and sample its header counts, else why not: a player makes silence or noise of what
// is missing without a word.
std::string ModuleProblem(const std::string& b)
{
    if (b.size() < kHeaderBytes) return "it is cut short";
    if (b.compare(1080, 4, "M.K.") != 0) return "it is not a four-channel M.K. module";
    size_t patterns = 0;
    for (size_t i = 0; i < 128; ++i) patterns = std::max<size_t>(patterns, static_cast<uint8_t>(b[952 + i]) + 1u);
    size_t need = kHeaderBytes + patterns * kPatternBytes;
    for (size_t s = 0; s < 31; ++s) need += 2 * Be16(b, 20 + 30 * s + 22);
    if (b.size() < need)
        return "it is cut short (" + std::to_string(b.size()) + " of " + std::to_string(need) + " bytes)";
    return "";
}

}  // namespace

CMusicModule::CMusicModule(uint32_t resourceId, const char16_t* resourceType)
    : resourceId_(resourceId), resourceType_(resourceType ? resourceType : u"")
{
    const std::string path = platform::ResourcePath(static_cast<int>(resourceId), resourceType);
    // A module is read for the open output, so while it is closed the file is not judged.
    if (path.empty() || !audio::Current().IsOpen()) return;
    std::string why;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
    } else if ((why = ModuleProblem({std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()})).empty()) {
        module_ = audio::Current().LoadModule(path);
        if (module_) return;
        why = "the module player cannot read it, or it plays for more than ten minutes";
    }
    platform::ReportResourceFailure(path, why);
}

CMusicModule::~CMusicModule()
{
    StopMusic();
}
