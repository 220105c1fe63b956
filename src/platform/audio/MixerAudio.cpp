#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

namespace {

constexpr int kFullLevel = 255;
// libmodplug follows SDL's music volume proportionally only up to half of its scale (beyond, its
// gain rises at a lower slope), so music maps onto the lower half.
constexpr int kMusicMixerFull = MIX_MAX_VOLUME / 2;

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

int Scale(int level, int full) { return (EffectiveLevel(level) * full + kFullLevel / 2) / kFullLevel; }

class CMixerSample : public CAudioSample {
public:
    explicit CMixerSample(Mix_Chunk* chunk) : chunk(chunk) {}
    ~CMixerSample() override { Mix_FreeChunk(chunk); }
    Mix_Chunk* const chunk;
};

class CMixerModule : public CAudioModule {
public:
    explicit CMixerModule(Mix_Music* music) : music(music) {}
    ~CMixerModule() override { Mix_FreeMusic(music); }
    Mix_Music* const music;
};

}  // namespace

CMixerAudio::~CMixerAudio() { Close(); }

// Lifecycle

bool CMixerAudio::Open(int rate, int effectChannels, int bufferFrames)
{
    if (open_) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // Without a module backend the music stays silent; effects still play.
    Mix_Init(MIX_INIT_MOD);
    if (Mix_OpenAudio(rate, AUDIO_S16SYS, 2, bufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_AllocateChannels(effectChannels);
    onChannel_.assign(static_cast<size_t>(effectChannels), nullptr);
    open_ = true;
    return true;
}

void CMixerAudio::Close()
{
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_SetPostMix(nullptr, nullptr);
    // Mix_Quit is left out on purpose: a module loaded now may be freed after the close, and its
    // backend must still be there then.
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    onChannel_.clear();
    open_ = false;
}

bool CMixerAudio::OutputFormat(int& rate, int& channels) const
{
    Uint16 format = 0;
    if (!open_ || Mix_QuerySpec(&rate, &format, &channels) != 1) return false;
    return format == AUDIO_S16SYS;
}

int CMixerAudio::EffectChannels() const { return open_ ? Mix_AllocateChannels(-1) : 0; }

void CMixerAudio::ObserveOutput(OutputObserver observer, void* user)
{
    if (!open_) return;
    Mix_SetPostMix(observer, user);
}

// Effects

std::unique_ptr<CAudioSample> CMixerAudio::LoadWave(const uint8_t* bytes, size_t size)
{
    // The sample is converted to the open output's format, so there is nothing to load into
    // while the output is closed.
    if (!open_ || !bytes || size == 0) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    return chunk ? std::make_unique<CMixerSample>(chunk) : nullptr;
}

bool CMixerAudio::PlayEffect(const CAudioSample& sample, bool loop)
{
    if (!open_) return false;
    // Channel -1 is the first free one; with none free SDL_mixer refuses.
    const int channel =
        Mix_PlayChannel(-1, static_cast<const CMixerSample&>(sample).chunk, loop ? -1 : 0);
    if (channel < 0 || channel >= static_cast<int>(onChannel_.size())) return false;
    onChannel_[static_cast<size_t>(channel)] = &sample;
    return true;
}

void CMixerAudio::StopEffect(int channel)
{
    if (open_ && channel >= 0) Mix_HaltChannel(channel);
}

void CMixerAudio::StopEffects()
{
    if (open_) Mix_HaltChannel(-1);
}

const CAudioSample* CMixerAudio::EffectOn(int channel) const
{
    if (!open_ || channel < 0 || channel >= static_cast<int>(onChannel_.size())) return nullptr;
    return Mix_Playing(channel) ? onChannel_[static_cast<size_t>(channel)] : nullptr;
}

void CMixerAudio::SetEffectsVolume(int level)
{
    if (open_) Mix_Volume(-1, EffectsScale(level));
}

// Module player

std::unique_ptr<CAudioModule> CMixerAudio::LoadModule(const std::string& path)
{
    // The module backend is set up by opening the output.
    if (!open_ || path.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromFile(path.c_str(), "rb");
    // Named as a module so that no other decoder gets to guess at the file.
    Mix_Music* music = rw ? Mix_LoadMUSType_RW(rw, MUS_MOD, 1) : nullptr;
    return music ? std::make_unique<CMixerModule>(music) : nullptr;
}

void CMixerAudio::PlayModule(const CAudioModule& module, bool loop)
{
    if (open_) Mix_PlayMusic(static_cast<const CMixerModule&>(module).music, loop ? -1 : 0);
}

void CMixerAudio::StopModule()
{
    if (open_) Mix_HaltMusic();
}

void CMixerAudio::PauseModule()
{
    if (open_) Mix_PauseMusic();
}

void CMixerAudio::ResumeModule()
{
    if (open_) Mix_ResumeMusic();
}

bool CMixerAudio::ModulePlaying() const { return open_ && Mix_PlayingMusic() != 0; }

bool CMixerAudio::ModulePaused() const { return open_ && Mix_PausedMusic() != 0; }

std::string CMixerAudio::ModuleTitle() const
{
    if (!ModulePlaying()) return {};
    const char* title = Mix_GetMusicTitle(nullptr);
    return title ? title : "";
}

void CMixerAudio::SetMusicVolume(int level)
{
    if (open_) Mix_VolumeMusic(MusicScale(level));
}

// Scales

int CMixerAudio::EffectsScale(int level) { return Scale(level, MIX_MAX_VOLUME); }
int CMixerAudio::MusicScale(int level) { return Scale(level, kMusicMixerFull); }
int CMixerAudio::MixerEffectsVolume() { return Mix_Volume(-1, -1); }
int CMixerAudio::MixerMusicVolume() { return Mix_VolumeMusic(-1); }
