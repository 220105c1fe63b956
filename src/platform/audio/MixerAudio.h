#pragma once
// CMixerAudio: CAudio on SDL_mixer and SDL's audio device (headless runs use SDL's dummy or disk
// driver). Effects are SDL_mixer's channels; modules play through CModulePlayer, on SDL_mixer's
// music hook.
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

    // An effects level (0..255, out-of-range counting as 255) on SDL_mixer's 0..128, rounded.
    static int EffectsScale(int level);
    // What SDL_mixer holds now for the effects, on its scale, and the music player's level.
    static int MixerEffectsVolume();
    static int MusicPlayerLevel();

private:
    bool open_ = false;
    // What each channel was last given; SDL_mixer knows only its chunk.
    std::vector<const CAudioSample*> onChannel_;
};
