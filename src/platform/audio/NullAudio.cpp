/*
 * Keeps audio state in plain members without producing sound. Open sizes the channel table,
 * PlayEffect and the stop calls fill and clear its entries, and the module calls track one current
 * module. Samples and modules are held as borrowed pointers, so they must outlive their use here.
 */
#include "platform/audio/NullAudio.h"

#include <fstream>

namespace {

class CNullSample : public CAudioSample {};

class CNullModule : public CAudioModule {
public:
    explicit CNullModule(std::string title_) : title(std::move(title_)) {}
    const std::string title;
};

constexpr size_t kTitleBytes = 20;

}  // namespace

bool CNullAudio::Open(int rate, int effectChannels, int /*bufferFrames*/)
{
    if (open_) return true;
    if (rate <= 0 || effectChannels <= 0) return false;
    rate_ = rate;
    channels_.assign(static_cast<size_t>(effectChannels), nullptr);
    open_ = true;
    return true;
}

void CNullAudio::Close()
{
    // Emptying the table brings the channel count to 0, so the effect calls need no open check of
    // their own.
    channels_.clear();
    module_ = nullptr;
    paused_ = false;
    open_ = false;
}

bool CNullAudio::OutputFormat(int& rate, int& channels) const
{
    if (!open_) return false;
    rate = rate_;
    channels = 2;
    return true;
}

std::unique_ptr<CAudioSample> CNullAudio::LoadWave(const uint8_t* bytes, size_t size)
{
    if (!open_ || !bytes || size == 0) return nullptr;
    return std::make_unique<CNullSample>();
}

bool CNullAudio::PlayEffect(const CAudioSample& sample, bool /*loop*/)
{
    // Takes the lowest free channel; with every entry taken, or none at all while closed, the loop
    // falls through to false.
    for (const CAudioSample*& channel : channels_) {
        if (channel) continue;
        channel = &sample;
        return true;
    }
    return false;
}

void CNullAudio::StopEffect(int channel)
{
    if (channel >= 0 && channel < EffectChannels()) channels_[static_cast<size_t>(channel)] = nullptr;
}

void CNullAudio::StopEffects()
{
    for (const CAudioSample*& channel : channels_) channel = nullptr;
}

const CAudioSample* CNullAudio::EffectOn(int channel) const
{
    if (channel < 0 || channel >= EffectChannels()) return nullptr;
    return channels_[static_cast<size_t>(channel)];
}

std::unique_ptr<CAudioModule> CNullAudio::LoadModule(const std::string& path)
{
    if (!open_) return nullptr;
    std::ifstream in(path, std::ios::binary);
    std::string title(kTitleBytes, '\0');
    // A missing file or one shorter than 20 bytes fails this read and yields no module.
    if (!in.read(title.data(), static_cast<std::streamsize>(kTitleBytes))) return nullptr;
    // The title ends at its first zero byte, or uses all 20 bytes when there is none.
    title.resize(title.find('\0') == std::string::npos ? kTitleBytes : title.find('\0'));
    return std::make_unique<CNullModule>(title);
}

void CNullAudio::PlayModule(const CAudioModule& module, bool /*loop*/)
{
    if (!open_) return;
    module_ = &module;
    paused_ = false;
}

void CNullAudio::StopModule()
{
    module_ = nullptr;
    paused_ = false;
}

std::string CNullAudio::ModuleTitle() const
{
    // The cast relies on the module having come from this class's LoadModule.
    return module_ ? static_cast<const CNullModule*>(module_)->title : std::string();
}
