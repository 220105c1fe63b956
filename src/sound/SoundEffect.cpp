#include "sound/SoundEffect.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sys/ResourceDir.h"
#include "platform/sys/ResourceFailure.h"

namespace {

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

bool HasTag(const std::vector<uint8_t>& b, size_t at, const char* tag)
{
    return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + at);
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Only what the game's effects are made of: the mixer would also take stereo, floats and other
// containers, which no effect resource may be. Empty when the bytes are such a file, else why not.
std::string WaveProblem(const std::vector<uint8_t>& b)
{
    constexpr size_t kFmt = 12;
    if (!HasTag(b, 0, "RIFF") || !HasTag(b, 8, "WAVE") || !HasTag(b, kFmt, "fmt "))
        return "it is not a RIFF WAVE file with its format first";
    if (b.size() < kFmt + 8 + 16) return "it is cut short";
    const uint32_t format = Le16(b, kFmt + 8);
    const uint32_t channels = Le16(b, kFmt + 10);
    const uint32_t bits = Le16(b, kFmt + 22);
    constexpr uint32_t kPcm = 1, kMsAdpcm = 2;
    const bool pcm = format == kPcm && (bits == 8 || bits == 16);
    const bool adpcm = format == kMsAdpcm && bits == 4;
    if (channels != 1 || !(pcm || adpcm)) return "it is not mono 8- or 16-bit PCM or 4-bit ADPCM";
    // The samples must be there: a mixer plays a cut-off data chunk as far as it goes.
    for (size_t at = kFmt + 8 + Le32(b, kFmt + 4); at + 8 <= b.size();) {
        const size_t size = Le32(b, at + 4);
        if (HasTag(b, at, "data")) return size <= b.size() - at - 8 ? "" : "its samples are cut short";
        at += 8 + size + (size & 1);
    }
    return "it has no samples";
}

// The file's bytes, or the reason it cannot be read.
bool ReadFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& why)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = std::strerror(errno);
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

std::unique_ptr<CAudioSample> LoadSample(const std::string& path)
{
    // The sample is converted to the open output's format, so there is nothing to load into
    // while the output is closed.
    if (path.empty() || !audio::Current().IsOpen()) return nullptr;
    std::vector<uint8_t> bytes;
    std::string why;
    if (ReadFile(path, bytes, why) && (why = WaveProblem(bytes)).empty()) {
        if (auto sample = audio::Current().LoadWave(bytes.data(), bytes.size())) return sample;
        why = "the mixer cannot read it";
    }
    platform::ReportResourceFailure(path, why);
    return nullptr;
}

}  // namespace

CSoundEffect::CSoundEffect(uint32_t resourceId, const char16_t* resourceType)
    : resourceId_(resourceId), resourceType_(resourceType ? resourceType : u"")
{
    sample_ = LoadSample(platform::ResourcePath(static_cast<int>(resourceId), resourceType));
}

CSoundEffect::~CSoundEffect()
{
    // Every effect, as the sound kit did: no channel may go on playing a freed sample.
    audio::Current().StopEffects();
}
