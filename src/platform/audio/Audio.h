#pragma once
// CAudio: the mixer under the sound service - effects on a fixed number of channels and one
// module player, mixed on the backend's own thread. One interface, two implementations: SDL_mixer
// on SDL's audio device (MixerAudio) and one that plays nothing and only keeps the state
// (NullAudio). audio::Current() is the one in use: the SDL mixer unless audio::Use installed
// another.
//
// Threads: every call comes from the screen-code thread, one at a time; the backend guards its
// voices with its own lock. The output observer runs on the mixing thread.
//
// Volume levels run from 0 (silent) to 255 (full); the backend maps them onto its own scale.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// A decoded effect in the open output's format, or a loaded module. Freed by its owner, before or
// after the output closes.
class CAudioSample {
public:
    virtual ~CAudioSample() = default;
};
class CAudioModule {
public:
    virtual ~CAudioModule() = default;
};

class CAudio {
public:
    virtual ~CAudio() = default;

    // Opens the output at about rate Hz, 16-bit stereo, with effectChannels channels and buffers
    // of bufferFrames frames. False when no device takes it.
    virtual bool Open(int rate, int effectChannels, int bufferFrames) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // The open output's rate and channel count (its samples are signed 16-bit); false while
    // closed or in another format.
    virtual bool OutputFormat(int& rate, int& channels) const = 0;
    virtual int EffectChannels() const = 0;
    // Called after every mixed buffer with the interleaved samples about to be played; null ends
    // it. Test tool.
    using OutputObserver = void (*)(void* user, uint8_t* stream, int bytes);
    virtual void ObserveOutput(OutputObserver observer, void* user) = 0;

    // Effects. A WAVE file's bytes decoded for the open output; null while closed or when the
    // backend cannot read it.
    virtual std::unique_ptr<CAudioSample> LoadWave(const uint8_t* bytes, size_t size) = 0;
    // On the first free channel; false when all are busy.
    virtual bool PlayEffect(const CAudioSample& sample, bool loop) = 0;
    virtual void StopEffect(int channel) = 0;
    virtual void StopEffects() = 0;
    // What the channel plays; null when it is free (or out of range).
    virtual const CAudioSample* EffectOn(int channel) const = 0;
    virtual void SetEffectsVolume(int level) = 0;

    // The module player. A module file read for the open output; null while closed or when it is
    // not a module.
    virtual std::unique_ptr<CAudioModule> LoadModule(const std::string& path) = 0;
    virtual void PlayModule(const CAudioModule& module, bool loop) = 0;
    virtual void StopModule() = 0;
    virtual void PauseModule() = 0;
    virtual void ResumeModule() = 0;
    // Started and not stopped (paused counts as playing).
    virtual bool ModulePlaying() const = 0;
    virtual bool ModulePaused() const = 0;
    // The playing module's title; empty when none plays.
    virtual std::string ModuleTitle() const = 0;
    virtual void SetMusicVolume(int level) = 0;

    // Channels playing, or playing that one sample.
    int EffectsPlaying(const CAudioSample* only = nullptr) const;
};

namespace audio {
CAudio& Current();
// Borrowed; null restores the SDL mixer.
void Use(CAudio* audio);
// For headless runs: the null audio unless SDL_AUDIODRIVER names a driver. Nobody hears a
// headless run, and opening even SDL's dummy device costs a tenth of a second; a test that
// records the sound names its driver (disk).
void UseNullUnlessDriverNamed();
}  // namespace audio
