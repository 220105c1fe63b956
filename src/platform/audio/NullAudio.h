#pragma once
// CNullAudio: CAudio without a device. It mixes nothing and keeps only the state - which channel
// holds which sample, the module player, the levels - so that the sound service's rules can be
// checked without a sound card or SDL's audio thread. Effects and modules play until stopped.
// A module is any readable file of at least its 20-byte title.
#include <vector>

#include "platform/audio/Audio.h"

class CNullAudio : public CAudio {
public:
    bool Open(int rate, int effectChannels, int bufferFrames) override;
    void Close() override;
    bool IsOpen() const override { return open_; }
    bool OutputFormat(int& rate, int& channels) const override;
    int EffectChannels() const override { return static_cast<int>(channels_.size()); }
    void ObserveOutput(OutputObserver /*observer*/, void* /*user*/) override {}

    std::unique_ptr<CAudioSample> LoadWave(const uint8_t* bytes, size_t size) override;
    bool PlayEffect(const CAudioSample& sample, bool loop) override;
    void StopEffect(int channel) override;
    void StopEffects() override;
    const CAudioSample* EffectOn(int channel) const override;
    void SetEffectsVolume(int level) override { effectsLevel = level; }

    std::unique_ptr<CAudioModule> LoadModule(const std::string& path) override;
    void PlayModule(const CAudioModule& module, bool loop) override;
    void StopModule() override;
    void PauseModule() override { paused_ = module_ != nullptr; }
    void ResumeModule() override { paused_ = false; }
    bool ModulePlaying() const override { return module_ != nullptr; }
    bool ModulePaused() const override { return paused_; }
    std::string ModuleTitle() const override;
    void SetMusicVolume(int level) override { musicLevel = level; }

    // The levels last set, as given.
    int effectsLevel = -1;
    int musicLevel = -1;

private:
    bool open_ = false;
    int rate_ = 0;
    std::vector<const CAudioSample*> channels_;
    const CAudioModule* module_ = nullptr;
    bool paused_ = false;
};
