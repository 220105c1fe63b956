/*
 * Exercises LoadSettings, which turns six stored numbers into the live switches, the tournament id
 * and the sound level. The fixture gives each test a store of its own and live values that differ
 * from the defaults; a test then stores some numbers or none, loads, and compares the live values,
 * the store or both with what it expects. The live values are globals, so the fixture resets them
 * when it ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "core/RegistryStore.h"
#include "screens/Settings.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "support/TempStore.h"

namespace {

// Same order as the defaults array in the first-run test, which is compared index by index.
constexpr const char16_t* kNames[] = {u"MUSIC_ONOFF",  u"SOUND_VOLUME", u"BACK_MUSIC",
                                      u"BURST_BALLS",  u"HIDING_BALLS", u"CURRENT_TORNAMENT_ID"};

// Live values set against every default, so a value LoadSettings forgets shows.
void ScrambleLiveValues()
{
    soundOn = false;
    musicOn = false;
    burstBalls = false;
    hidingBalls = true;
    // No test here expects level 3, so a load that leaves the volume alone is caught.
    SetVolume(3);
}

class SettingsTest : public ::testing::Test {
protected:
    SettingsTest()
    {
        OpenAppKey(app_);
        // LoadSettings takes the live id as the default for a missing one, so this 0 is what the
        // first-run test finds stored.
        currentTournamentId = 0;
        ScrambleLiveValues();
    }
    ~SettingsTest() override
    {
        soundOn = musicOn = burstBalls = true;
        hidingBalls = false;
        currentTournamentId = 0;
        SetVolume(255);
    }

    // A missing value gives nullopt, which is not equal to a stored 0, so "never written" and
    // "written as off" stay apart.
    std::optional<uint32_t> Stored(const char16_t* name) const
    {
        uint32_t value = 0;
        if (!ReadDword(app_, name, value)) return std::nullopt;
        return value;
    }
    // A failed ASSERT leaves only this helper; the calling test runs on.
    void Store(const char16_t* name, uint32_t value) const { ASSERT_TRUE(WriteDword(app_, name, value)); }

    TempStore store_;
    RegistryKey app_;
};

}  // namespace

TEST_F(SettingsTest, FirstRunWritesTheDefaultsAndPlaysAtLevel127)
{
    for (const char16_t* name : kNames) ASSERT_FALSE(Stored(name)) << "fresh store";
    LoadSettings();

    const uint32_t defaults[] = {1, 50, 1, 1, 0, 0};
    for (size_t i = 0; i < std::size(kNames); ++i) EXPECT_EQ(Stored(kNames[i]), defaults[i]) << i;
    EXPECT_TRUE(soundOn);
    EXPECT_TRUE(musicOn);
    EXPECT_TRUE(burstBalls);
    EXPECT_FALSE(hidingBalls);
    EXPECT_EQ(currentTournamentId, 0u);
    EXPECT_EQ(GetEffectsVolume(), 127);
    EXPECT_EQ(GetMusicVolume(), 127);
}

TEST_F(SettingsTest, StoredValuesAreTakenAsTheyAre)
{
    Store(u"MUSIC_ONOFF", 0);
    Store(u"SOUND_VOLUME", 100);
    Store(u"BACK_MUSIC", 0);
    Store(u"BURST_BALLS", 7);
    Store(u"HIDING_BALLS", 2);
    Store(u"CURRENT_TORNAMENT_ID", 0xDEADBEEF);
    LoadSettings();

    EXPECT_FALSE(soundOn);
    EXPECT_FALSE(musicOn);
    EXPECT_TRUE(burstBalls) << "any non-zero switch is on";
    EXPECT_TRUE(hidingBalls) << "both switches on is kept as stored";
    EXPECT_EQ(currentTournamentId, 0xDEADBEEFu) << "even when no tournament has this id";
    EXPECT_EQ(GetVolume(), 255);
    EXPECT_EQ(Stored(u"BURST_BALLS"), 7u) << "nothing rewritten";
}

TEST_F(SettingsTest, VolumePercentToLevel)
{
    struct Case {
        uint32_t percent;
        int level;
    };
    // The level is percent * 255 / 100, rounded down: 50 gives 127.5, so 127, and 99 gives 252.45,
    // so 252. Above 100 it stays at 255. The two huge values would trip a signed comparison or a
    // 32-bit multiplication made before that limit.
    const Case cases[] = {
        {50, 127}, {100, 255}, {0, 0}, {1, 2}, {99, 252},
        {101, 255}, {250, 255}, {0xFFFFFFFF, 255}, {0x80000000, 255},
    };
    for (const Case& c : cases) {
        Store(u"SOUND_VOLUME", c.percent);
        LoadSettings();
        EXPECT_EQ(GetVolume(), c.level) << c.percent;
    }
}

TEST_F(SettingsTest, OnlyMissingValuesGetTheirDefaults)
{
    Store(u"SOUND_VOLUME", 20);
    Store(u"HIDING_BALLS", 1);
    currentTournamentId = 42;
    LoadSettings();

    EXPECT_EQ(Stored(u"SOUND_VOLUME"), 20u);
    EXPECT_EQ(Stored(u"HIDING_BALLS"), 1u);
    EXPECT_EQ(Stored(u"MUSIC_ONOFF"), 1u);
    EXPECT_EQ(Stored(u"BURST_BALLS"), 1u);
    EXPECT_EQ(Stored(u"CURRENT_TORNAMENT_ID"), 42u) << "the tournament's default is the live value";
    EXPECT_EQ(currentTournamentId, 42u);
    EXPECT_EQ(GetVolume(), 51);
    EXPECT_TRUE(hidingBalls);
}

TEST_F(SettingsTest, WithoutAStoreTheDefaultsAreUsed)
{
    // The defaults must reach the live values even when they cannot be stored and read back.
    platform::CloseStore();
    LoadSettings();
    EXPECT_TRUE(soundOn);
    EXPECT_TRUE(musicOn);
    EXPECT_TRUE(burstBalls);
    EXPECT_FALSE(hidingBalls);
    EXPECT_EQ(GetVolume(), 127);
}
