#include "sound/SoundEffect.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/sys/ResourceDir.h"

namespace {

uint32_t Le16(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

bool HasTag(const std::vector<uint8_t>& b, size_t at, const char* tag)
{
    return b.size() >= at + 4 && std::equal(tag, tag + 4, b.begin() + at);
}

// Only what the game's effects are made of: the mixer would also take stereo, floats and other
// containers, which no effect resource may be.
bool IsEffectWave(const std::vector<uint8_t>& b)
{
    constexpr size_t kFmt = 12;
    if (!HasTag(b, 0, "RIFF") || !HasTag(b, 8, "WAVE") || !HasTag(b, kFmt, "fmt ")) return false;
    if (b.size() < kFmt + 8 + 16) return false;
    const uint32_t format = Le16(b, kFmt + 8);
    const uint32_t channels = Le16(b, kFmt + 10);
    const uint32_t bits = Le16(b, kFmt + 22);
    constexpr uint32_t kPcm = 1, kMsAdpcm = 2;
    const bool pcm = format == kPcm && (bits == 8 || bits == 16);
    const bool adpcm = format == kMsAdpcm && bits == 4;
    return channels == 1 && (pcm || adpcm);
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<CAudioSample> LoadSample(const std::string& path)
{
    // The sample is converted to the open output's format, so there is nothing to load into
    // while the output is closed.
    if (path.empty() || !audio::Current().IsOpen()) return nullptr;
    const std::vector<uint8_t> bytes = ReadFile(path);
    if (!IsEffectWave(bytes)) return nullptr;
    return audio::Current().LoadWave(bytes.data(), bytes.size());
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
