#include "platform/audio/ModulePlayer.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <vector>

#include "platform/audio/MixerLibrary.h"

namespace {

// Every call below comes after an output opened, so the libraries are there.
const CMixerLibrary& Mix() { return CMixerLibrary::Loaded(); }

constexpr int kFullLevel = 255;
// Music gain at full level, in 1/256: 2.0, +6 dB over the module renderer's own output.
constexpr int kFullGain = 512;
// Samples this close to zero count as silence at the end of a module.
constexpr int kSilence = 8;
// libmodplug's stereo separation, 128 being the module's own panning. Four-channel modules pan
// two channels hard left and two hard right, which leaves a melody on one ear and the bass on
// the other; at 40 each channel keeps about 3 dB between the sides, so the tunes stay wide but
// balanced.
constexpr int kStereoSeparation = 40;

class CModPlugModule : public CAudioModule {
public:
    CModPlugModule(ModPlugFile* file_, long loopFrames_) : file(file_), loopFrames(loopFrames_) {}
    ~CModPlugModule() override;
    ModPlugFile* const file;
    const long loopFrames;  // where a loop starts over: the end of what is heard
};

// What the hook plays. Plain data, so it outlives every static object that might still stop it.
struct HookState {
    bool attached = false;
    int rate = 48000;
    int channels = 2;
    const CModPlugModule* module = nullptr;
    bool loop = false;
    bool paused = false;
    long position = 0;  // frames rendered since the module's start
    int level = kFullLevel;
};
HookState state;
// Guards state between the screen-code thread and the mixing thread.
std::mutex stateLock;

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

CModPlugModule::~CModPlugModule()
{
    // Never leave the hook rendering a freed module.
    {
        std::lock_guard lock(stateLock);
        if (state.module == this) state.module = nullptr;
    }
    Mix().ModPlug_Unload(file);
}

void Amplify(int16_t* samples, int count, int gain)
{
    for (int i = 0; i < count; ++i) {
        const int v = samples[i] * gain / 256;
        samples[i] = static_cast<int16_t>(std::clamp(v, -32768, 32767));
    }
}

// Renders frames of the playing module into out; at the loop point it starts over in place.
// Answers the frames written: fewer only when a module that does not loop has ended.
int Render(int16_t* out, int frames)
{
    const CModPlugModule& module = *state.module;
    const int frameBytes = state.channels * static_cast<int>(sizeof(int16_t));
    int done = 0;
    bool restarted = false;
    while (done < frames) {
        const long wanted = std::min<long>(frames - done, module.loopFrames - state.position);
        const int got = wanted > 0 ? Mix().ModPlug_Read(module.file, out + done * state.channels,
                                                  static_cast<int>(wanted) * frameBytes) / frameBytes
                                   : 0;
        done += got;
        state.position += got;
        if (got == wanted && state.position < module.loopFrames) continue;
        // The end of what is heard. A module that renders nothing at all must not spin here.
        if (!state.loop || (restarted && got == 0)) break;
        Mix().ModPlug_Seek(module.file, 0);
        state.position = 0;
        restarted = got == 0;
    }
    return done;
}

// SDL_mixer's music hook, on the mixing thread; the stream holds silence and the effects are
// mixed on top afterwards.
void SDLCALL Hook(void*, Uint8* stream, int bytes)
{
    std::lock_guard lock(stateLock);
    if (!state.module || state.paused || state.level == 0) return;
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int frames = bytes / (state.channels * static_cast<int>(sizeof(int16_t)));
    const int done = Render(out, frames);
    if (done < frames) {
        std::fill(out + done * state.channels, out + frames * state.channels, int16_t{0});
        state.module = nullptr;
    }
    Amplify(out, done * state.channels, state.level * kFullGain / kFullLevel);
}

std::vector<char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The renderer's settings for modules loaded from now on: the heard ones, or for a quick look
// at a module's length (no interpolation).
void ApplySettings(bool heard)
{
    ModPlug_Settings settings;
    Mix().ModPlug_GetSettings(&settings);
    settings.mFlags = heard ? MODPLUG_ENABLE_OVERSAMPLING : 0;
    settings.mChannels = state.channels;
    settings.mBits = 16;
    settings.mFrequency = state.rate;
    // The 8-tap FIR: the samples are pitched far up and down from their own rate, and the
    // linear interpolation's images are heard at a desktop rate.
    settings.mResamplingMode = heard ? MODPLUG_RESAMPLE_FIR : MODPLUG_RESAMPLE_NEAREST;
    settings.mStereoSeparation = kStereoSeparation;
    // The player loops by itself, in place; the renderer plays each module once.
    settings.mLoopCount = 0;
    Mix().ModPlug_SetSettings(&settings);
}

// The game's tunes last a minute or two; a damaged module can jump back and play forever.
constexpr long kMaxModuleSeconds = 600;

// Frames up to the last one that is not silent, rendered once; the module is rewound after.
// -1 for a module that plays longer than kMaxModuleSeconds.
long AudibleFrames(ModPlugFile* file)
{
    const int channels = state.channels;
    std::vector<int16_t> buffer(static_cast<size_t>(4096 * channels));
    long frames = 0, audible = 0;
    for (;;) {
        if (frames > kMaxModuleSeconds * state.rate) return -1;
        const int bytes = Mix().ModPlug_Read(file, buffer.data(), static_cast<int>(buffer.size() * sizeof(int16_t)));
        const int got = bytes / (channels * static_cast<int>(sizeof(int16_t)));
        if (got <= 0) break;
        for (int i = 0; i < got * channels; ++i)
            if (std::abs(buffer[static_cast<size_t>(i)]) > kSilence) audible = frames + i / channels + 1;
        frames += got;
    }
    Mix().ModPlug_Seek(file, 0);
    return audible > 0 ? audible : frames;
}

}  // namespace

bool CModulePlayer::Attach(int rate, int channels)
{
    if (channels != 1 && channels != 2) return false;
    {
        std::lock_guard lock(stateLock);
        state.attached = true;
        state.rate = rate;
        state.channels = channels;
        state.module = nullptr;
        state.paused = false;
    }
    // Outside the player's lock: SDL takes the device's lock here, which the hook runs under.
    Mix().Mix_HookMusic(Hook, nullptr);
    return true;
}

void CModulePlayer::Detach()
{
    // Once unhooked the mixing thread no longer reads the state.
    Mix().Mix_HookMusic(nullptr, nullptr);
    std::lock_guard lock(stateLock);
    state.attached = false;
    state.module = nullptr;
    state.paused = false;
}

std::unique_ptr<CAudioModule> CModulePlayer::Load(const std::string& path)
{
    if (!state.attached || path.empty()) return nullptr;
    std::vector<char> bytes = ReadFile(path);
    if (bytes.empty()) return nullptr;
    // libmodplug's settings and mixing buffers are global: nothing may render meanwhile.
    std::lock_guard lock(stateLock);
    // The end of what is heard is found on a copy rendered without interpolation, four times
    // faster than the real one and frame for frame as long.
    ApplySettings(false);
    ModPlugFile* scan = Mix().ModPlug_Load(bytes.data(), static_cast<int>(bytes.size()));
    const long audible = scan ? AudibleFrames(scan) : 0;
    if (scan) Mix().ModPlug_Unload(scan);
    ApplySettings(true);
    ModPlugFile* file = scan && audible >= 0 ? Mix().ModPlug_Load(bytes.data(), static_cast<int>(bytes.size())) : nullptr;
    if (!file) return nullptr;
    return std::make_unique<CModPlugModule>(file, audible);
}

void CModulePlayer::Play(const CAudioModule& module, bool loop)
{
    if (!state.attached) return;
    const auto& playing = static_cast<const CModPlugModule&>(module);
    std::lock_guard lock(stateLock);
    Mix().ModPlug_Seek(playing.file, 0);
    state.module = &playing;
    state.loop = loop;
    state.paused = false;
    state.position = 0;
}

void CModulePlayer::Stop()
{
    std::lock_guard lock(stateLock);
    state.module = nullptr;
    state.paused = false;
}

void CModulePlayer::Pause()
{
    std::lock_guard lock(stateLock);
    state.paused = state.module != nullptr;
}

void CModulePlayer::Resume()
{
    std::lock_guard lock(stateLock);
    state.paused = false;
}

bool CModulePlayer::Playing()
{
    std::lock_guard lock(stateLock);
    const bool playing = state.module != nullptr;
    return playing;
}

bool CModulePlayer::Paused()
{
    std::lock_guard lock(stateLock);
    const bool paused = state.module && state.paused;
    return paused;
}

std::string CModulePlayer::Title()
{
    std::lock_guard lock(stateLock);
    const char* name = state.module ? Mix().ModPlug_GetName(state.module->file) : nullptr;
    std::string title = name ? name : "";
    return title;
}

void CModulePlayer::SetLevel(int level)
{
    std::lock_guard lock(stateLock);
    state.level = EffectiveLevel(level);
}

int CModulePlayer::Level() { return state.level; }
