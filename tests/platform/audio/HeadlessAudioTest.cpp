// Which mixer a headless run plays into: none at all unless SDL_AUDIODRIVER names a driver.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/Audio.h"
#include "platform/audio/NullAudio.h"
#include "support/SoundFixtures.h"

namespace {

struct DriverCase {
    const char* driver;  // null: not set at all
    bool silent;
};

class HeadlessAudioTest : public ::testing::TestWithParam<DriverCase> {
protected:
    void TearDown() override { audio::Use(nullptr); }
};

}  // namespace

TEST_P(HeadlessAudioTest, OpensADeviceOnlyWhenADriverIsNamed)
{
    const DriverCase c = GetParam();
    soundtest::CAudioDriver driver(c.driver ? c.driver : "");
    if (!c.driver) unsetenv("SDL_AUDIODRIVER");
    audio::UseNullUnlessDriverNamed();
    CAudio& chosen = audio::Current();
    ASSERT_EQ(dynamic_cast<CNullAudio*>(&chosen) != nullptr, c.silent);
    if (!c.silent) return;

    // Silent, it still opens and keeps the sound service's state.
    ASSERT_TRUE(chosen.Open(48000, 2, 512));
    int rate = 0, channels = 0;
    EXPECT_TRUE(chosen.OutputFormat(rate, channels));
    chosen.Close();
    EXPECT_FALSE(chosen.IsOpen());
}

INSTANTIATE_TEST_SUITE_P(Drivers, HeadlessAudioTest,
                         ::testing::Values(DriverCase{nullptr, true}, DriverCase{"", true},
                                           DriverCase{"dummy", false}, DriverCase{"disk", false}));
