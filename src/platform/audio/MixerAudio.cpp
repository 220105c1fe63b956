/*
 * Plays effects and modules through one SDL audio device: effects go to SDL_mixer's channels,
 * modules to CModulePlayer. Open has to succeed first, since it loads the library, opens the
 * device, attaches the music player and sizes onChannel_; without an open output, calls that need
 * one do nothing or give an empty answer. onChannel_ remembers the sample last started on each
 * channel, while SDL_mixer is asked whether it still sounds.
 */
#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <cstdio>
#include <string>

#include "platform/audio/MixerLibrary.h"
#include "platform/audio/ModulePlayer.h"

namespace {

constexpr int kFullLevel = 255;

int EffectiveLevel(int level) { return level < 0 || level > kFullLevel ? kFullLevel : level; }

const CMixerLibrary& Mix() { return CMixerLibrary::Loaded(); }

// Said once a run: a missing sound library leaves the game silent, not broken.
void SayNoSound(const std::string& why)
{
    static bool said = false;
    if (said) return;
    said = true;
    std::fprintf(stderr, "quillo: no sound: %s\n", why.c_str());
    std::fflush(stderr);
}

// Half the divisor is added so the division rounds to nearest: level 1 on a scale of 128 gives
// (128 + 127) / 255 = 1, where plain division would give 0 and silence it.
int Scale(int level, int full) { return (EffectiveLevel(level) * full + kFullLevel / 2) / kFullLevel; }

class CMixerSample : public CAudioSample {
public:
    explicit CMixerSample(Mix_Chunk* chunk_) : chunk(chunk_) {}
    // SDL_mixer halts a channel still playing the chunk before freeing it, so EffectOn no longer
    // answers the pointer left in onChannel_.
    ~CMixerSample() override { Mix().Mix_FreeChunk(chunk); }
    Mix_Chunk* const chunk;
};

}  // namespace

CMixerAudio::~CMixerAudio() { Close(); }

// Lifecycle

bool CMixerAudio::Open(int rate, int effectChannels, int bufferFrames)
{
    // A second Open keeps the running output and ignores the new arguments.
    if (open_) return true;
    std::string why;
    if (!CMixerLibrary::Get(why)) {
        SayNoSound(why);
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // SDL counts subsystem starts, so a failed open must give back the one made above.
    if (Mix().Mix_OpenAudio(rate, AUDIO_S16SYS, 2, bufferFrames) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix().Mix_AllocateChannels(effectChannels);
    // Music plays through the hook; on an output it cannot feed the music stays silent and the
    // effects still play.
    int outRate = 0, outChannels = 0;
    Uint16 format = 0;
    if (Mix().Mix_QuerySpec(&outRate, &format, &outChannels) == 1 && format == AUDIO_S16SYS)
        CModulePlayer::Attach(outRate, outChannels);
    onChannel_.assign(static_cast<size_t>(effectChannels), nullptr);
    open_ = true;
    return true;
}

void CMixerAudio::Close()
{
    // Also keeps an object that never opened away from Mix(), which needs a loaded library.
    if (!open_) return;
    Mix().Mix_HaltChannel(-1);
    // The music hook and the observer are removed while the device is still open, so the mixing
    // thread has left both before it goes away.
    CModulePlayer::Detach();
    Mix().Mix_SetPostMix(nullptr, nullptr);
    Mix().Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    onChannel_.clear();
    open_ = false;
}

bool CMixerAudio::OutputFormat(int& rate, int& channels) const
{
    Uint16 format = 0;
    if (!open_ || Mix().Mix_QuerySpec(&rate, &format, &channels) != 1) return false;
    return format == AUDIO_S16SYS;
}

// Passing -1 asks for the count without changing it.
int CMixerAudio::EffectChannels() const { return open_ ? Mix().Mix_AllocateChannels(-1) : 0; }

void CMixerAudio::ObserveOutput(OutputObserver observer, void* user)
{
    if (!open_) return;
    Mix().Mix_SetPostMix(observer, user);
}

// Effects

std::unique_ptr<CAudioSample> CMixerAudio::LoadWave(const uint8_t* bytes, size_t size)
{
    // The sample is converted to the open output's format, so there is nothing to load into
    // while the output is closed.
    if (!open_ || !bytes || size == 0) return nullptr;
    // The stream only points at the caller's bytes; the 1 below makes SDL_mixer close it even when
    // decoding fails.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    Mix_Chunk* chunk = rw ? Mix().Mix_LoadWAV_RW(rw, 1) : nullptr;
    return chunk ? std::make_unique<CMixerSample>(chunk) : nullptr;
}

// The sample must come from this class's LoadWave, as the cast is unchecked. A loop count of -1
// repeats until stopped; the last -1 sets no time limit.
bool CMixerAudio::PlayEffect(const CAudioSample& sample, bool loop)
{
    if (!open_) return false;
    // Channel -1 is the first free one; with none free SDL_mixer refuses.
    const int channel =
        Mix().Mix_PlayChannelTimed(-1, static_cast<const CMixerSample&>(sample).chunk, loop ? -1 : 0, -1);
    if (channel < 0 || channel >= static_cast<int>(onChannel_.size())) return false;
    onChannel_[static_cast<size_t>(channel)] = &sample;
    return true;
}

void CMixerAudio::StopEffect(int channel)
{
    // SDL_mixer reads -1 as every channel, so negative numbers are dropped here.
    if (open_ && channel >= 0) Mix().Mix_HaltChannel(channel);
}

void CMixerAudio::StopEffects()
{
    if (open_) Mix().Mix_HaltChannel(-1);
}

const CAudioSample* CMixerAudio::EffectOn(int channel) const
{
    if (!open_ || channel < 0 || channel >= static_cast<int>(onChannel_.size())) return nullptr;
    // Entries stay behind when a sound ends, so Mix_Playing decides whether one still counts.
    return Mix().Mix_Playing(channel) ? onChannel_[static_cast<size_t>(channel)] : nullptr;
}

void CMixerAudio::SetEffectsVolume(int level)
{
    if (open_) Mix().Mix_Volume(-1, EffectsScale(level));
}

// Module player

std::unique_ptr<CAudioModule> CMixerAudio::LoadModule(const std::string& path)
{
    // A module is read for the open output's format.
    return open_ ? CModulePlayer::Load(path) : nullptr;
}

void CMixerAudio::PlayModule(const CAudioModule& module, bool loop)
{
    if (open_) CModulePlayer::Play(module, loop);
}

// These three need no open output: they change only the player's own state, under its lock.
void CMixerAudio::StopModule() { CModulePlayer::Stop(); }
void CMixerAudio::PauseModule() { CModulePlayer::Pause(); }
void CMixerAudio::ResumeModule() { CModulePlayer::Resume(); }
bool CMixerAudio::ModulePlaying() const { return open_ && CModulePlayer::Playing(); }
bool CMixerAudio::ModulePaused() const { return open_ && CModulePlayer::Paused(); }
std::string CMixerAudio::ModuleTitle() const { return open_ ? CModulePlayer::Title() : std::string(); }

void CMixerAudio::SetMusicVolume(int level)
{
    if (open_) CModulePlayer::SetLevel(level);
}

// Scales

int CMixerAudio::EffectsScale(int level) { return Scale(level, MIX_MAX_VOLUME); }
int CMixerAudio::MixerEffectsVolume()
{
    std::string why;
    const CMixerLibrary* mix = CMixerLibrary::Get(why);
    // A volume of -1 asks without setting, and channel -1 averages over all channels.
    return mix ? mix->Mix_Volume(-1, -1) : -1;
}
int CMixerAudio::MusicPlayerLevel() { return CModulePlayer::Level(); }
