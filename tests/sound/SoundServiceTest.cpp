/*
 * Drives the sound service through its public calls, then asks the mixer layer beneath it what is
 * playing and at what level. The runs use SDL's dummy driver, so state is checked here and not
 * sound. A test chooses the driver first, opens the service, writes resource files, and only then
 * makes the effect or module objects that load them. Fixture tests get the opening and closing
 * from SetUp and TearDown; the plain ones do both themselves. Objects made in a fixture test's
 * body are released before TearDown closes the service.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/MixerAudio.h"
#include "platform/sys/ResourceDir.h"
#include "sound/MusicModule.h"
#include "sound/SoundEffect.h"
#include "support/SoundFixtures.h"
#include "sound/SoundService.h"

using namespace soundtest;

namespace {

// The service open on SDL's dummy driver, with a fresh resource folder.
class SoundServiceTest : public ::testing::Test {
protected:
    // A failed assertion here skips the test body, but TearDown still runs, so CloseSound has to
    // cope with a service that did not open.
    void SetUp() override
    {
        OpenSound();
        ASSERT_TRUE(SoundIsOpen()) << SDL_GetError();
    }
    void TearDown() override { CloseSound(); }

    // As members these are built before SetUp and destroyed after TearDown, so the driver choice
    // and the folder outlast the open service.
    CAudioDriver driver_{"dummy"};
    CTempResources resources_;
};

// The effect or module at the resource id, counted and released like the caches do.
template <class T>
struct Held {
    Held(uint32_t id, const char16_t* type) : object(new T(id, type)) { object->AddRef(); }
    ~Held() { Release(); }
    // Tests call this early to see what freeing an object does to the playback; clearing the
    // pointer keeps the destructor from releasing it a second time.
    void Release()
    {
        if (object) object->Release(true);
        object = nullptr;
    }
    T* object;
};

CAudio& Mixer() { return audio::Current(); }
int ChannelsPlaying() { return Mixer().EffectsPlaying(); }

}  // namespace

// Volume

TEST(SoundVolume, LevelsAndTheirLoudness)
{
    // Levels as the stored percentages give them at start-up.
    const int fromFifty = static_cast<int>(50 * 2.55f);
    // The float product rounds to exactly 255 before the cast. With 2.55 as a double it would land
    // just under 255 and be cut to 254.
    const int fromHundred = static_cast<int>(100 * 2.55f);
    // The wanted values follow three rules. A level outside 0 to 255, on either side, becomes 255.
    // The overall volume is the larger of the two levels, so 10 and 40 give 40. The mixer's
    // effects level is the level times 128 / 255, rounded: 127 gives 63.75, so 64, and 200 gives
    // 100.39, so 100.
    struct Case {
        int effects, music;
        int wantEffects, wantMusic, wantVolume;
        int wantMixerEffects;
    };
    // SDL's effect scale runs to 128; the music player takes the level as it is.
    const Case cases[] = {
        {fromFifty, fromFifty, 127, 127, 127, 64},
        {fromHundred, fromHundred, 255, 255, 255, 128},
        {0, 0, 0, 0, 0, 0},
        {-1, -1, 255, 255, 255, 128},
        {300, 300, 255, 255, 255, 128},
        {10, 40, 10, 40, 40, 5},
        {200, 0, 200, 0, 200, 100},
        {0, -1, 0, 255, 255, 0},
        {256, 2, 255, 2, 255, 128},
    };
    CAudioDriver driver("dummy");
    OpenSound();
    ASSERT_TRUE(SoundIsOpen()) << SDL_GetError();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.effects) + "/" + std::to_string(c.music));
        // All rows share one open service, so both levels are set for each row and nothing is
        // carried over from the row before.
        SetEffectsVolume(c.effects);
        SetMusicVolume(c.music);
        EXPECT_EQ(GetEffectsVolume(), c.wantEffects);
        EXPECT_EQ(GetMusicVolume(), c.wantMusic);
        EXPECT_EQ(GetVolume(), c.wantVolume);
        EXPECT_EQ(CMixerAudio::MixerEffectsVolume(), c.wantMixerEffects);
        EXPECT_EQ(CMixerAudio::MusicPlayerLevel(), c.wantMusic);
    }
    CloseSound();
}

// The levels can be set and read while the service is closed, but opening discards them: the 90
// set beforehand would otherwise show up as 45 on the mixer's scale.
TEST(SoundVolume, SetVolumeSetsBothAndOpeningResetsToFull)
{
    CAudioDriver driver("dummy");
    SetVolume(-5);
    EXPECT_EQ(GetEffectsVolume(), 255);
    SetVolume(90);
    EXPECT_EQ(GetEffectsVolume(), 90);
    EXPECT_EQ(GetMusicVolume(), 90);
    OpenSound();
    ASSERT_TRUE(SoundIsOpen()) << SDL_GetError();
    EXPECT_EQ(GetEffectsVolume(), 255);
    EXPECT_EQ(GetMusicVolume(), 255);
    EXPECT_EQ(CMixerAudio::MixerEffectsVolume(), 128);
    CloseSound();
}

// Being within 0.5 of the exact value means rounding to the nearest step: plain truncation would
// fail at level 127, giving 63 for 63.75. The scale may repeat a value, as there are 256 levels
// for 129 steps, but must not go down.
TEST(SoundVolume, EffectsScaleIsProportional)
{
    int previous = -1;
    for (int level = 0; level <= 255; ++level) {
        const double exact = level * 128.0 / 255;
        EXPECT_LE(std::abs(CMixerAudio::EffectsScale(level) - exact), 0.5) << level;
        EXPECT_GE(CMixerAudio::EffectsScale(level), previous) << level;
        previous = CMixerAudio::EffectsScale(level);
    }
    EXPECT_EQ(CMixerAudio::EffectsScale(-1), 128);
    EXPECT_EQ(CMixerAudio::EffectsScale(1000), 128);
}

// Opening and closing

TEST(SoundLifecycle, OpensAtFortyEightKilohertzWithEightEffectChannels)
{
    CAudioDriver driver("dummy");
    OpenSound();
    ASSERT_TRUE(SoundIsOpen()) << SDL_GetError();
    int rate = 0, channels = 0;
    ASSERT_TRUE(Mixer().OutputFormat(rate, channels));
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    // The channel test further down fills exactly this many channels and expects the ninth effect
    // to be dropped.
    EXPECT_EQ(Mixer().EffectChannels(), 8);
    CloseSound();
}

// Opens are not counted: one close undoes two opens, and a further close changes nothing. The
// second round shows that the service can be opened again after closing.
TEST(SoundLifecycle, OpenAndCloseTwice)
{
    CAudioDriver driver("dummy");
    for (int round = 0; round < 2; ++round) {
        OpenSound();
        OpenSound();
        EXPECT_TRUE(SoundIsOpen()) << round;
        EXPECT_TRUE(Mixer().IsOpen()) << "opened once only";
        CloseSound();
        EXPECT_FALSE(SoundIsOpen());
        EXPECT_FALSE(Mixer().IsOpen());
        CloseSound();
        EXPECT_FALSE(SoundIsOpen());
    }
}

// The files are valid, so the null sample and module come from the service not being open. Volume
// is still stored in that state, and objects can still be released.
TEST(SoundLifecycle, WithoutADeviceEveryCallIsHarmless)
{
    CAudioDriver driver("no-such-audio-driver");
    CTempResources resources;
    resources.AddEffect(124, SineWave(440, 100, 8000));
    resources.AddModule(150, TinyModule("menu"));
    OpenSound();
    EXPECT_FALSE(SoundIsOpen());

    Held<CSoundEffect> click(124, u"WAVE");
    Held<CMusicModule> music(150, u"PTMOD");
    EXPECT_EQ(click.object->Sample(), nullptr);
    EXPECT_EQ(music.object->Module(), nullptr);
    PlayEffect(click.object, false);
    PlayEffect(nullptr, false);
    PlayMusic(music.object, true);
    PlayMusic(nullptr, true);
    StopAllEffects();
    StopMusic();
    SetVolume(100);
    EXPECT_EQ(GetVolume(), 100);
    click.Release();
    music.Release();
    CloseSound();
    EXPECT_FALSE(SoundIsOpen());
    // A failed open followed by a close must not leave SDL's audio subsystem initialised.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

// Loading

TEST_F(SoundServiceTest, MissingResourcesPlayNothing)
{
    // Neither id has a file in the fresh folder. The objects still know their id and type, and
    // playing them is ignored.
    Held<CSoundEffect> effect(151, u"WAVE");
    Held<CMusicModule> music(149, u"PTMOD");
    EXPECT_EQ(effect.object->ResourceId(), 151u);
    EXPECT_TRUE(CWString::Equals(effect.object->ResourceType(), u"WAVE"));
    EXPECT_TRUE(CWString::Equals(music.object->ResourceType(), u"PTMOD"));
    EXPECT_EQ(effect.object->Sample(), nullptr);
    EXPECT_EQ(music.object->Module(), nullptr);
    PlayEffect(effect.object, true);
    PlayMusic(music.object, true);
    EXPECT_EQ(ChannelsPlaying(), 0);
    EXPECT_FALSE(Mixer().ModulePlaying());
}

// A file outside the accepted form gives no sample at all, rather than a converted or shortened
// one. The arguments of WaveFile are the format tag (1 for PCM, 3 for float), the channels, the
// bits per sample and the data.
TEST_F(SoundServiceTest, OnlyMonoPcmWavesGiveASample)
{
    // The data sizes fit whole frames in each format: 400 samples take 800 bytes at 16 bits, 400
    // at 8, 1200 at 24 and 1600 at 32. A refusal is then due to the format and not to a broken
    // length.
    const Bytes pcm16(800, 0x11), pcm8(400, 0x90);
    struct Case {
        const char* what;
        Bytes file;
        bool loads;
    };
    Bytes notRiff = WaveFile(1, 1, 16, pcm16);
    notRiff[0] = 'X';
    Bytes listFirst = WaveFile(1, 1, 16, pcm16);
    // Offset 12 is just past "RIFF", the size and "WAVE", so this 12-byte chunk pushes "fmt " out
    // of first place.
    listFirst.insert(listFirst.begin() + 12, {'L', 'I', 'S', 'T', 4, 0, 0, 0, 'I', 'N', 'F', 'O'});
    Bytes truncated = WaveFile(1, 1, 16, pcm16);
    // Thirty bytes end inside the body of the "fmt " chunk, which runs from offset 20 to at least
    // 36.
    truncated.resize(30);
    Bytes cutSamples = WaveFile(1, 1, 16, pcm16);
    // The header still announces the full data, 100 bytes more than the file now has.
    cutSamples.resize(cutSamples.size() - 100);
    const Case cases[] = {
        {"mono 16-bit", WaveFile(1, 1, 16, pcm16), true},
        {"mono 8-bit", WaveFile(1, 1, 8, pcm8), true},
        {"stereo", WaveFile(1, 2, 16, pcm16), false},
        {"24-bit", WaveFile(1, 1, 24, Bytes(1200, 0)), false},
        {"float", WaveFile(3, 1, 32, Bytes(1600, 0)), false},
        {"not RIFF", notRiff, false},
        {"fmt not first", listFirst, false},
        {"truncated", truncated, false},
        {"samples cut short", cutSamples, false},
        {"empty file", Bytes{}, false},
    };
    uint32_t id = 151;
    for (const Case& c : cases) {
        resources_.AddEffect(static_cast<int>(id), c.file);
        // The id moves on here, after AddEffect has used it, so no case can pick up another's
        // file.
        Held<CSoundEffect> effect(id++, u"WAVE");
        EXPECT_EQ(effect.object->Sample() != nullptr, c.loads) << c.what;
    }
}

TEST_F(SoundServiceTest, AModuleLoadsAndAnythingElseDoesNotAndIsSaid)
{
    Bytes cut = TinyModule("cut");
    cut.resize(cut.size() - 8);
    Bytes notMk = TinyModule("flt");
    // The four-byte tag follows the title (20 bytes), 31 sample headers of 30, two single bytes
    // and the 128-byte position table: 20 + 930 + 2 + 128 = 1080.
    std::copy_n("FLT4", 4, notMk.begin() + 1080);
    // Speed 31 and 32 beats a minute on every one of 128 positions: five and a half hours.
    Bytes endless = TinyModule("slow");
    // Byte 950, straight after the sample headers, is the number of positions played.
    endless[950] = 128;
    const uint8_t slowest[] = {0x0F, 0x1F, 0, 0, 0x0F, 0x20};
    // Pattern data starts at 1084 with four bytes a channel, the effect in the last two. The copy
    // therefore puts F1F (31 ticks a row) in the second channel and F20 (32 beats a minute) in the
    // third. A tick then lasts 2.5 / 32 s, a row 2.42 s, a pattern of 64 rows 155 s, and 128
    // positions 19840 s.
    std::copy(std::begin(slowest), std::end(slowest), endless.begin() + 1084 + 4 + 2);
    struct Case {
        const char* what;
        Bytes file;
        const char* said;  // after "quillo: cannot load FILE (", or null when it loads
    };
    // The table keeps only a pointer to this text, so the string has to outlive the loop. The last
    // parenthesis closes the one opened before the reason in the full message; the one before it
    // closes the byte counts.
    const std::string cutSaid =
        "it is cut short (" + std::to_string(cut.size()) + " of " + std::to_string(cut.size() + 8) + " bytes))";
    const Case cases[] = {
        {"a module", TinyModule("menu"), nullptr},
        {"junk", Bytes(40, 'x'), "it is cut short)"},
        {"its last sample cut short", cut, cutSaid.c_str()},
        {"another tracker's tag", notMk, "it is not a four-channel M.K. module)"},
        {"a module that plays for hours", endless,
         "the module player cannot read it, or it plays for more than ten minutes)"},
    };
    int id = 201;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resources_.AddModule(id, c.file);
        // Only the making of the object is captured, which pins the message to loading time. A
        // module that loads must print nothing.
        testing::internal::CaptureStderr();
        Held<CMusicModule> music(static_cast<uint32_t>(id), u"PTMOD");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(music.object->Module() != nullptr, c.said == nullptr);
        const std::string path = platform::ResourcePath(id++, u"PTMOD");
        EXPECT_EQ(said, c.said ? "quillo: cannot load " + path + " (" + c.said + "\n" : "");
    }
}

// Effect channels

TEST_F(SoundServiceTest, EffectsTakeTheFirstFreeChannelAndAreDroppedWhenAllAreBusy)
{
    resources_.AddEffect(151, SineWave(440, 200, 8000));
    resources_.AddEffect(152, SineWave(660, 200, 8000));
    Held<CSoundEffect> first(151, u"WAVE");
    Held<CSoundEffect> second(152, u"WAVE");
    ASSERT_NE(first.object->Sample(), nullptr) << SDL_GetError();

    // Eight plays of one effect take eight channels; a repeated effect does not restart the copy
    // already playing.
    for (int i = 0; i < 8; ++i) PlayEffect(first.object, true);
    PlayEffect(second.object, true);
    EXPECT_EQ(ChannelsPlaying(), 8);
    // The ninth effect must not have displaced any of the eight.
    for (int ch = 0; ch < 8; ++ch) EXPECT_EQ(Mixer().EffectOn(ch), first.object->Sample()) << ch;

    // With channel 3 the only free one, the next effect has to land there.
    Mixer().StopEffect(3);
    PlayEffect(second.object, true);
    EXPECT_EQ(Mixer().EffectOn(3), second.object->Sample());

    StopAllEffects();
    EXPECT_EQ(ChannelsPlaying(), 0);
}

TEST_F(SoundServiceTest, DestroyingAnyEffectStopsEveryEffect)
{
    resources_.AddEffect(151, SineWave(440, 200, 8000));
    resources_.AddEffect(152, SineWave(660, 200, 8000));
    Held<CSoundEffect> playing(151, u"WAVE");
    Held<CSoundEffect> other(152, u"WAVE");
    PlayEffect(playing.object, true);
    PlayEffect(playing.object, true);
    ASSERT_EQ(ChannelsPlaying(), 2);
    // This effect was never played, yet freeing it silences both copies of the other one. Release
    // an effect only when all effects may stop.
    other.Release();
    EXPECT_EQ(ChannelsPlaying(), 0);
}

// Music player

TEST_F(SoundServiceTest, SecondModuleIsDroppedWhileTheFirstPlays)
{
    resources_.AddModule(150, TinyModule("menu tune"));
    resources_.AddModule(149, TinyModule("game tune"));
    Held<CMusicModule> menu(150, u"PTMOD");
    Held<CMusicModule> game(149, u"PTMOD");
    ASSERT_NE(menu.object->Module(), nullptr) << SDL_GetError();

    PlayMusic(menu.object, true);
    // The second request is dropped, not queued: after StopMusic nothing plays until the game tune
    // is asked for again. The title tells which module has the player.
    PlayMusic(game.object, true);
    ASSERT_TRUE(Mixer().ModulePlaying());
    EXPECT_EQ(Mixer().ModuleTitle(), "menu tune");

    StopMusic();
    EXPECT_FALSE(Mixer().ModulePlaying());
    PlayMusic(game.object, true);
    EXPECT_EQ(Mixer().ModuleTitle(), "game tune");
}

TEST_F(SoundServiceTest, AtVolumeZeroTheMusicWaitsAndStillHoldsThePlayer)
{
    resources_.AddModule(150, TinyModule("menu tune"));
    resources_.AddModule(149, TinyModule("game tune"));
    Held<CMusicModule> menu(150, u"PTMOD");
    Held<CMusicModule> game(149, u"PTMOD");

    SetVolume(0);
    PlayMusic(menu.object, true);
    PlayMusic(game.object, true);
    // The menu tune is only remembered at volume 0, and it already keeps the game tune out;
    // raising the volume starts it.
    EXPECT_FALSE(Mixer().ModulePlaying());
    SetVolume(100);
    ASSERT_TRUE(Mixer().ModulePlaying());
    EXPECT_EQ(Mixer().ModuleTitle(), "menu tune");

    // Muting holds the module where it is; it is still the one playing.
    SetVolume(0);
    EXPECT_TRUE(Mixer().ModulePaused());
    PlayMusic(game.object, true);
    SetVolume(100);
    EXPECT_FALSE(Mixer().ModulePaused());
    EXPECT_EQ(Mixer().ModuleTitle(), "menu tune");

    // Stopping forgets a waiting module.
    SetVolume(0);
    // This stop ends the paused menu tune, so the game tune can take the player and wait. The
    // second stop drops that one too; if either tune were kept, raising the volume would start
    // music.
    StopMusic();
    PlayMusic(game.object, true);
    StopMusic();
    SetVolume(100);
    EXPECT_FALSE(Mixer().ModulePlaying());
}

TEST_F(SoundServiceTest, DestroyingAModuleStopsTheMusic)
{
    resources_.AddModule(150, TinyModule("menu tune"));
    resources_.AddModule(149, TinyModule("game tune"));
    Held<CMusicModule> menu(150, u"PTMOD");
    Held<CMusicModule> game(149, u"PTMOD");
    PlayMusic(menu.object, true);
    ASSERT_TRUE(Mixer().ModulePlaying());
    // The game tune was never played, but freeing any module stops the one that is playing, as
    // with effects.
    game.Release();
    EXPECT_FALSE(Mixer().ModulePlaying());
}

TEST_F(SoundServiceTest, ObjectsOutlivingTheServiceAreFreedSafely)
{
    resources_.AddEffect(151, SineWave(440, 200, 8000));
    resources_.AddModule(150, TinyModule("menu tune"));
    Held<CSoundEffect> effect(151, u"WAVE");
    Held<CMusicModule> music(150, u"PTMOD");
    PlayEffect(effect.object, true);
    PlayMusic(music.object, true);
    // Closing comes before the releases, while both objects were in use. Their release must not
    // depend on an open mixer, and TearDown then closes the service a second time.
    CloseSound();
    effect.Release();
    music.Release();
    EXPECT_FALSE(SoundIsOpen());
}

TEST(SoundResources, EveryShippedEffectAndModuleLoads)
{
    CAudioDriver driver("dummy");
    CTempResources restoresTheFolder;
    platform::SetResourceDir(QUILLO_SOURCE_RESOURCES);
    OpenSound();
    ASSERT_TRUE(SoundIsOpen()) << SDL_GetError();
    // With the loop below this makes sixteen ids: 124, 168 and 151 to 164. The list is kept by
    // hand, so a newly shipped effect is covered only once its id is added.
    std::vector<uint32_t> effects = {124, 168};
    for (uint32_t id = 151; id <= 164; ++id) effects.push_back(id);
    for (uint32_t id : effects) {
        Held<CSoundEffect> effect(id, u"WAVE");
        EXPECT_NE(effect.object->Sample(), nullptr) << "WAVE " << id;
    }
    for (uint32_t id : {149u, 150u}) {
        Held<CMusicModule> music(id, u"PTMOD");
        EXPECT_NE(music.object->Module(), nullptr) << "PTMOD " << id;
    }
    CloseSound();
}
