#pragma once
// CMixerAudio: CAudio on SDL_mixer and SDL's audio device (headless runs use SDL's dummy or disk
// driver). Modules play through libmodplug, SDL_mixer's module backend.
#include <vector>

#include "platform/audio/Audio.h"

class CMixerAudio : public CAudio {
public:
    ~CMixerAudio() override;

    bool Open(int rate, int effectChannels, int bufferFrames) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool OutputFormat(int& rate, int& channels) const override;
    int EffectChannels() const override;
    void ObserveOutput(OutputObserver observer, void* user) override;

    std::unique_ptr<CAudioSample> LoadWave(const uint8_t* bytes, size_t size) override;
    bool PlayEffect(const CAudioSample& sample, bool loop) override;
    void StopEffect(int channel) override;
    void StopEffects() override;
    const CAudioSample* EffectOn(int channel) const override;
    void SetEffectsVolume(int level) override;

    std::unique_ptr<CAudioModule> LoadModule(const std::string& path) override;
    void PlayModule(const CAudioModule& module, bool loop) override;
    void StopModule() override;
    void PauseModule() override;
    void ResumeModule() override;
    bool ModulePlaying() const override;
    bool ModulePaused() const override;
    std::string ModuleTitle() const override;
    void SetMusicVolume(int level) override;

    // A level (0..255, out-of-range counting as 255) on SDL_mixer's scales, rounded: effects use
    // the whole 0..128, music only 0..64, where the module backend's gain is still proportional.
    static int EffectsScale(int level);
    static int MusicScale(int level);
    // What SDL_mixer holds now, on its scales.
    static int MixerEffectsVolume();
    static int MixerMusicVolume();

private:
    bool open_ = false;
    // What each channel was last given; SDL_mixer knows only its chunk.
    std::vector<const CAudioSample*> onChannel_;
};
