// Both mixers under one table of behaviours: the null one must keep the state the SDL mixer
// (on SDL's dummy driver) reports, or tests that run the sound service on it would pass for the
// wrong reasons.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/audio/MixerAudio.h"
#include "platform/audio/NullAudio.h"
#include "platform/sys/ResourceDir.h"
#include "support/SoundFixtures.h"

using namespace soundtest;

namespace {

constexpr int kChannels = 4;

// Holds a factory instead of a mixer, so each test gets one of its own and the parameter stays
// copyable, which a unique_ptr member would prevent.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<CAudio>()> make;
};

class AudioTest : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        audio_ = GetParam().make();
        // A failed ASSERT in SetUp makes gtest skip the test body, so no test runs on a mixer that
        // did not open.
        ASSERT_TRUE(audio_->Open(48000, kChannels, 1024));
    }
    // Some tests close the mixer themselves, so Close has to accept a second call.
    void TearDown() override { audio_->Close(); }

    std::unique_ptr<CAudioSample> Wave(int hz)
    {
        // The wave bytes die when this method returns, while the sample lives on.
        const Bytes wave = SineWave(hz, 200, 8000);
        return audio_->LoadWave(wave.data(), wave.size());
    }
    // Modules are loaded by path, so the tune is first stored as resource 150 and then opened from
    // there.
    std::unique_ptr<CAudioModule> Module(const std::string& title)
    {
        resources_.AddModule(150, TinyModule(title));
        return audio_->LoadModule(platform::ResourcePath(150, u"PTMOD"));
    }

    // Members are destroyed in reverse order, so audio_ must stay last: the mixer then goes while
    // the driver setting and the resources still exist.
    CAudioDriver driver_{"dummy"};
    CTempResources resources_;
    std::unique_ptr<CAudio> audio_;
};

}  // namespace

TEST_P(AudioTest, OpensWithTheChannelsAskedFor)
{
    int rate = 0, channels = 0;
    ASSERT_TRUE(audio_->OutputFormat(rate, channels));
    EXPECT_EQ(rate, 48000);
    // These are the two channels of the stereo output, unrelated to the four effect channels
    // counted below.
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(audio_->EffectChannels(), kChannels);
    audio_->Close();
    EXPECT_FALSE(audio_->IsOpen());
    EXPECT_FALSE(audio_->OutputFormat(rate, channels));
}

TEST_P(AudioTest, EffectsFillTheFirstFreeChannelAndAreRefusedWhenAllAreBusy)
{
    auto low = Wave(440), high = Wave(660);
    ASSERT_TRUE(low && high);
    for (int i = 0; i < kChannels; ++i) EXPECT_TRUE(audio_->PlayEffect(*low, true)) << i;
    EXPECT_FALSE(audio_->PlayEffect(*high, true));
    EXPECT_EQ(audio_->EffectsPlaying(), kChannels);
    EXPECT_EQ(audio_->EffectsPlaying(high.get()), 0);

    // Freeing a channel in the middle shows that the next effect looks for a gap: it must land on
    // 2, with the other three still playing the first sample.
    audio_->StopEffect(2);
    EXPECT_EQ(audio_->EffectOn(2), nullptr);
    EXPECT_TRUE(audio_->PlayEffect(*high, true));
    EXPECT_EQ(audio_->EffectOn(2), high.get());
    EXPECT_EQ(audio_->EffectsPlaying(low.get()), kChannels - 1);
    // Valid channels are 0 to 3; an index just outside either end gives null.
    EXPECT_EQ(audio_->EffectOn(-1), nullptr);
    EXPECT_EQ(audio_->EffectOn(kChannels), nullptr);

    audio_->StopEffects();
    EXPECT_EQ(audio_->EffectsPlaying(), 0);
}

TEST_P(AudioTest, TheModulePlayerPausesResumesAndStops)
{
    auto module = Module("menu tune");
    ASSERT_TRUE(module);
    // The title belongs to the module being played, so loading alone leaves it empty.
    EXPECT_EQ(audio_->ModuleTitle(), "");
    audio_->PlayModule(*module, true);
    EXPECT_TRUE(audio_->ModulePlaying());
    EXPECT_EQ(audio_->ModuleTitle(), "menu tune");
    audio_->PauseModule();
    EXPECT_TRUE(audio_->ModulePaused());
    // A paused module still counts as playing; only stopping ends that.
    EXPECT_TRUE(audio_->ModulePlaying());
    audio_->ResumeModule();
    EXPECT_FALSE(audio_->ModulePaused());
    audio_->StopModule();
    EXPECT_FALSE(audio_->ModulePlaying());
}

TEST_P(AudioTest, NothingLoadsWhileClosedAndHandlesOutliveTheOutput)
{
    auto sample = Wave(440);
    auto module = Module("tune");
    ASSERT_TRUE(sample && module);
    audio_->PlayEffect(*sample, true);
    audio_->PlayModule(*module, true);
    audio_->Close();
    EXPECT_EQ(audio_->EffectsPlaying(), 0);
    EXPECT_FALSE(audio_->ModulePlaying());
    // Both loads worked with the same arguments before Close, so the closed output is what makes
    // them fail.
    EXPECT_EQ(Wave(440), nullptr);
    EXPECT_EQ(Module("tune"), nullptr);
    EXPECT_FALSE(audio_->PlayEffect(*sample, false));
    // The handles are released after Close but before the mixer is destroyed, so their destructors
    // must cope with a closed output.
    sample.reset();
    module.reset();
}

// The lambda names the test instances, so a failure shows "Mixer" or "Null" instead of an index.
// gtest requires these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, AudioTest,
                         ::testing::Values(Backend{"Mixer", [] { return std::make_unique<CMixerAudio>(); }},
                                           Backend{"Null", [] { return std::make_unique<CNullAudio>(); }}),
                         [](const ::testing::TestParamInfo<Backend>& tested) { return tested.param.name; });
