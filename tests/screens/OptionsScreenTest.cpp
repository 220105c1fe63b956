// The options screen run in the process on the virtual clock, with the shipped pictures, a
// temporary store, and the sound service on SDL's dummy driver. The click and the menu tune are
// long test sounds, so "playing" means "was started".
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/RegistryStore.h"
#include "scene/ResourceCache.h"
#include "scene/SceneFixture.h"
#include "screens/OptionsScreen.h"
#include "screens/Settings.h"
#include "support/SoundFixtures.h"
#include "platform/audio/Audio.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "support/TempStore.h"
#include "ui/FilledRect.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/ToggleImage.h"

using namespace soundtest;

namespace {
struct Point {
    int x, y;
};
// Each point lies in the middle of its switch as the layout test gives it: (240, 101) in {235, 96,
// 246, 107}. A control that moves needs its point moved too.
constexpr Point kSound{240, 101}, kMusic{215, 139}, kHiding{205, 168}, kBurst{205, 191};
constexpr Point kMenuBall{28, 47}, kStartBall{285, 47};

// The five settings in the order used by the literals below, with volume in per cent and the
// others 0 or 1. {1, 50, 0, 1, 0} means sound on at 50 per cent, music off, burst on, hiding off.
struct Stored {
    uint32_t soundOn, volume, music, burst, hiding;
    bool operator==(const Stored&) const = default;
};
// Googletest finds this operator through the argument's namespace and prints the five numbers on a
// mismatch instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Stored& s)
{
    return out << "{" << s.soundOn << ", " << s.volume << ", " << s.music << ", " << s.burst << ", " << s.hiding << "}";
}

class OptionsScreenTest : public SceneTest {
protected:
    OptionsScreenTest()
    {
        resources_.AddEffect(124, SineWave(1000, 20000, 8000));
        resources_.AddModule(150, TinyModule("menu tune"));
        std::filesystem::create_directory_symlink(std::string(QUILLO_SOURCE_RESOURCES) + "/pictures",
                                                  resources_.Dir() + "/pictures");
        OpenSound();
        // No splash runs here to load the click and the menu tune, so they are loaded by hand,
        // after their resources have been added and the sound opened.
        clickEffect = LoadEffect(124, u"WAVE");
        menuMusic = LoadMusic(150, u"PTMOD");
        soundOn = musicOn = true;
        musicPlaying = false;
        burstBalls = true;
        hidingBalls = false;
        options_ = new COptionsScreen;
        ScreenRegistry::AddScreen(options_);
        // The first frame brings a stand-in for the menu below.
        AddScreen(0);
        Frame();
    }
    ~OptionsScreenTest() override
    {
        // Also deletes options_, so nothing below may use it. The settings are globals that
        // outlive the test and are put back for the next one.
        ScreenRegistry::DestroyAll();
        clickEffect = nullptr;
        menuMusic = nullptr;
        CloseSound();
        soundOn = musicOn = true;
        musicPlaying = false;
        burstBalls = true;
        hidingBalls = false;
    }

    // Writes to the store directly, past the screen, so it has to run before Open, which reads the
    // values on entering. MUSIC_ONOFF holds the sound switch and BACK_MUSIC the music switch.
    static void Seed(const Stored& s)
    {
        RegistryKey key;
        OpenAppKey(key);
        WriteDword(key, u"MUSIC_ONOFF", s.soundOn);
        WriteDword(key, u"SOUND_VOLUME", s.volume);
        WriteDword(key, u"BACK_MUSIC", s.music);
        WriteDword(key, u"BURST_BALLS", s.burst);
        WriteDword(key, u"HIDING_BALLS", s.hiding);
    }
    static Stored Read()
    {
        RegistryKey key;
        OpenAppKey(key);
        // None of these start values is a valid setting, so an entry that ReadDword does not fill
        // in cannot pass for a stored one.
        Stored s{9, 999, 9, 9, 9};
        ReadDword(key, u"MUSIC_ONOFF", s.soundOn);
        ReadDword(key, u"SOUND_VOLUME", s.volume);
        ReadDword(key, u"BACK_MUSIC", s.music);
        ReadDword(key, u"BURST_BALLS", s.burst);
        ReadDword(key, u"HIDING_BALLS", s.hiding);
        return s;
    }
    // Pushes the screen over whatever is current, as the menu does; it is built and entered in
    // the next frame.
    void Open()
    {
        ASSERT_TRUE(ScreenRegistry::Push(COptionsScreen::kId));
        Frame();
    }
    // Closes it the way the Menu ball does (there is no screen 1 here: the stand-in below comes
    // back).
    void Close()
    {
        ScreenRegistry::SwitchTo(1);
        // One frame is enough, because leaving the screen is what writes the controls back to the
        // store.
        Frame();
    }
    // Both events are queued before the frame, so it handles the whole tap. A switch the tap asks
    // for is carried out only in the frame after.
    void Tap(Point p)
    {
        ScreenRegistry::QueueStylusDown(p.x, p.y);
        ScreenRegistry::QueueStylusUp(p.x, p.y);
        Frame();
    }
    Stored Shown() const
    {
        return {options_->soundToggle->IsChecked(),
                static_cast<uint32_t>(std::lround(options_->volumeSlider->value * 100)),
                options_->musicToggle->IsChecked(), options_->burstToggle->IsChecked(),
                options_->hidingToggle->IsChecked()};
    }
    static bool Clicked() { return audio::Current().EffectsPlaying() > 0; }
    static bool MusicPlays() { return audio::Current().ModulePlaying(); }

    // Members are built in this order and destroyed in reverse, so the dummy driver is set before
    // OpenSound in the constructor body and remains until after CloseSound.
    CAudioDriver driver_{"dummy"};
    CTempResources resources_;
    TempStore store_;
    COptionsScreen* options_;
};
}  // namespace

TEST_F(OptionsScreenTest, LayoutOfTheControls)
{
    Open();
    struct Case {
        CVisual* control;
        Rect rect;
        int z;
    };
    const Case cases[] = {
        {options_->soundToggle, {235, 96, 246, 107}, 100},
        {options_->musicToggle, {210, 134, 221, 145}, 100},
        {options_->hidingToggle, {200, 163, 211, 174}, 100},
        {options_->burstToggle, {200, 186, 211, 197}, 100},
        {options_->volumeSlider, {120, 97, 168, 107}, 20},
    };
    for (const Case& c : cases) {
        Rect r;
        c.control->GetRect(r);
        EXPECT_EQ(r.left, c.rect.left) << c.rect.left;
        EXPECT_EQ(r.top, c.rect.top) << c.rect.left;
        EXPECT_EQ(r.right, c.rect.right) << c.rect.left;
        EXPECT_EQ(r.bottom, c.rect.bottom) << c.rect.left;
        EXPECT_EQ(c.control->z, c.z);
        EXPECT_TRUE(c.control->visible && c.control->enabled);
    }
    EXPECT_EQ(options_->volumeSlider->command, COptionsScreen::kVolumeCommand);
    ASSERT_EQ(options_->penListeners.Count(), 1);
    EXPECT_EQ(options_->penListeners.At(0), static_cast<CPenListener*>(options_->volumeSlider));

    // Labels: centred on their y, not enabled; buttons: invisible tap areas.
    int labels = 0, buttons = 0;
    std::vector<int> panels;
    for (CVisual* e : options_->elements) {
        if (auto* label = dynamic_cast<CLabel*>(e)) {
            ++labels;
            EXPECT_EQ(label->vAlign, 1);
            EXPECT_FALSE(label->enabled);
            EXPECT_EQ(label->spacing, -1);
            EXPECT_EQ(label->GetFont(), LoadFont(123, u"GIF"));
            if (CWString::Equals(label->text, u"Volume:")) {
                EXPECT_EQ(label->anchorY, 101);
            }
        }
        if (auto* rect = dynamic_cast<CFilledRect*>(e)) {
            EXPECT_EQ(rect->opacity, 0u) << "every rectangle is an invisible tap area";
            EXPECT_TRUE(rect->enabled);
            // The command tells the two kinds apart: the corner balls carry one, while the panels
            // have 0 and are collected by x in element order.
            if (rect->command != 0) ++buttons;
            else panels.push_back(rect->x);
            EXPECT_TRUE(rect->command == 0 || rect->command == COptionsScreen::kMenuCommand ||
                        rect->command == COptionsScreen::kStartCommand);
        }
    }
    EXPECT_EQ(labels, 5);
    EXPECT_EQ(buttons, 2);
    EXPECT_EQ(panels, (std::vector<int>{60, 80}));

    // The two panels, which run past the screen's edges, show nothing: "Burst Balls:" shows whole.
    const uint32_t panel = gfx::ToPixel(0xDF006B);
    const CSurface& frame = *app_.BackBuffer();
    int panelPixels = 0;
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x) panelPixels += (frame.Pixels()[y * frame.Pitch() + x] & 0x00FFFFFF) == panel;
    EXPECT_EQ(panelPixels, 0);
}

TEST_F(OptionsScreenTest, FirstEnterWritesDefaultsWithMusicOff)
{
    // Nothing has been seeded, so entering must write all five values itself. It also turns off
    // musicOn, which the fixture had set to true, to agree with the stored 0.
    Open();
    EXPECT_EQ(Read(), (Stored{1, 50, 0, 1, 0}));
    EXPECT_EQ(Shown(), (Stored{1, 50, 0, 1, 0}));
    EXPECT_FALSE(musicOn);
    EXPECT_EQ(GetVolume(), 127);  // the slider's 0.5 x 255
}

TEST_F(OptionsScreenTest, EnteringAndLeavingUntouchedStoresTheSameValues)
{
    // The volumes test the way from per cent to the slider's fraction and back: 37 is shown as
    // 0.37 and must be stored as 37 again, and 1, 99 and 100 cover the ends.
    const Stored cases[] = {
        {1, 50, 1, 1, 0}, {0, 1, 0, 0, 1}, {1, 37, 1, 0, 1}, {1, 99, 0, 1, 0}, {1, 100, 1, 1, 0},
    };
    // The screen is created in the first round only, so the later rounds show that entering it,
    // not creating it, loads the controls.
    for (const Stored& c : cases) {
        Seed(c);
        // Set to the opposite of the stored value, so the checks can tell when the screen applies
        // it: unchanged after entering, equal to the store after leaving.
        soundOn = !c.soundOn;
        Open();
        EXPECT_EQ(Shown(), c);
        EXPECT_EQ(soundOn, !c.soundOn);  // not yet
        Close();
        EXPECT_EQ(Read(), c);
        EXPECT_EQ(soundOn, c.soundOn != 0);
        EXPECT_EQ(musicOn, c.music != 0);
        EXPECT_EQ(burstBalls, c.burst != 0);
        EXPECT_EQ(hidingBalls, c.hiding != 0);
    }
}

TEST_F(OptionsScreenTest, BurstAndHidingReplaceEachOther)
{
    struct Case {
        Point tap;
        bool burst, hiding;
    };
    // Each row starts from the state the row above leaves, so their order matters. A tap on either
    // switch flips both, even when it turns the tapped one off: the second tap on hiding brings
    // burst back.
    const Case cases[] = {
        {kHiding, false, true},
        {kHiding, true, false},
        {kBurst, false, true},
        {kBurst, true, false},
    };
    Seed({1, 50, 0, 1, 0});
    Open();
    for (const Case& c : cases) {
        Tap(c.tap);
        EXPECT_EQ(burstBalls, c.burst);
        EXPECT_EQ(hidingBalls, c.hiding);
        EXPECT_EQ(options_->burstToggle->IsChecked(), c.burst);
        EXPECT_EQ(options_->hidingToggle->IsChecked(), c.hiding);
    }
    EXPECT_TRUE(Clicked());
    // The four taps above end where they began, so one more is needed to store something other
    // than the seeded values.
    Tap(kHiding);
    Close();
    EXPECT_EQ(Read(), (Stored{1, 50, 0, 0, 1}));
}

TEST_F(OptionsScreenTest, DraggingTheVolumeToZeroSwitchesSoundAndMusicOff)
{
    Seed({1, 50, 1, 1, 0});
    Open();
    Tap(kMusic);
    Tap(kMusic);  // off and on again: the music plays
    ASSERT_TRUE(MusicPlays());
    // The stylus goes down inside the slider, which spans x 120 to 168, and moves far past its
    // left end. The value must stop at exactly 0 and not go negative.
    ScreenRegistry::QueueStylusDown(143, 101);
    ScreenRegistry::QueueStylusMove(0, 101);
    ScreenRegistry::QueueStylusUp(0, 101);
    Frame();
    EXPECT_EQ(options_->volumeSlider->value, 0.0);
    EXPECT_EQ(GetVolume(), 0);
    EXPECT_FALSE(options_->soundToggle->IsChecked());
    EXPECT_FALSE(options_->musicToggle->IsChecked());
    EXPECT_FALSE(musicOn);
    EXPECT_FALSE(musicPlaying);
    EXPECT_FALSE(MusicPlays());
    EXPECT_TRUE(soundOn);  // until leaving
    Close();
    // The dragged 0 replaces the stored 50, and the switches it turned off are stored as off.
    EXPECT_EQ(Read(), (Stored{0, 0, 0, 1, 0}));
    EXPECT_FALSE(soundOn);

    // Entering with a stored 0 shows the sound switched off whatever MUSIC_ONOFF says.
    Seed({1, 0, 0, 1, 0});
    Open();
    EXPECT_FALSE(options_->soundToggle->IsChecked());
}

TEST_F(OptionsScreenTest, WithSoundOffTheMusicSwitchOnlyFlips)
{
    Seed({0, 50, 0, 1, 0});
    // Entering copies the stored music setting into musicOn but leaves soundOn alone until the
    // screen is left, so the test sets soundOn itself to match the seed.
    soundOn = false;
    Open();
    Tap(kMusic);
    EXPECT_TRUE(options_->musicToggle->IsChecked());
    EXPECT_FALSE(musicOn);
    EXPECT_FALSE(Clicked());
    EXPECT_FALSE(MusicPlays());
    Close();
    // The music is stored as 1 because the switch shows it on, although the tap left musicOn
    // false.
    EXPECT_EQ(Read(), (Stored{0, 50, 1, 1, 0}));
}

TEST_F(OptionsScreenTest, TheSoundSwitchStartsAndStopsTheMenuMusic)
{
    Seed({0, 50, 1, 1, 0});
    soundOn = false;
    Open();
    EXPECT_TRUE(musicOn);
    Tap(kSound);  // on, and music is wanted: it starts at once, without a click
    EXPECT_TRUE(soundOn);
    EXPECT_TRUE(musicPlaying);
    EXPECT_TRUE(MusicPlays());
    EXPECT_FALSE(Clicked());

    Tap(kSound);  // off: the music stops and is no longer wanted
    EXPECT_FALSE(soundOn);
    EXPECT_FALSE(MusicPlays());
    EXPECT_FALSE(musicPlaying);
    EXPECT_FALSE(musicOn);
    EXPECT_FALSE(options_->musicToggle->IsChecked());
    Close();
    // Switching the sound off turns the seeded music 1 into 0 but keeps the volume at 50, unlike
    // dragging the slider to 0.
    EXPECT_EQ(Read(), (Stored{0, 50, 0, 1, 0}));
}

TEST_F(OptionsScreenTest, TheMusicSwitchClicksAndPlaysWhenSoundIsOn)
{
    Seed({1, 50, 0, 1, 0});
    Open();
    Tap(kMusic);
    EXPECT_TRUE(Clicked());
    EXPECT_TRUE(musicOn);
    EXPECT_TRUE(MusicPlays());
    // The click from the first tap is long and may still be playing, so Clicked would prove
    // nothing about this tap and only the music is checked.
    Tap(kMusic);
    EXPECT_FALSE(musicOn);
    EXPECT_FALSE(MusicPlays());
    EXPECT_FALSE(options_->musicToggle->IsChecked());
}

TEST_F(OptionsScreenTest, CornerBallsLeaveForTheMenuAndTheGame)
{
    Seed({1, 50, 1, 1, 0});
    Open();
    Tap(kMusic);
    Tap(kMusic);
    ASSERT_TRUE(musicPlaying);
    // The tune stops in the frame that handles this tap, one frame before the screen itself is
    // left.
    Tap(kStartBall);
    EXPECT_FALSE(musicPlaying);
    EXPECT_FALSE(MusicPlays());
    EXPECT_TRUE(options_->closeRequested);
    Frame();
    EXPECT_EQ(ScreenRegistry::Current()->id, 0);  // no game here: back to the stand-in
    EXPECT_FALSE(options_->entered);
}

TEST_F(OptionsScreenTest, TheMenuBallClicksAndLeaves)
{
    Open();
    Tap(kMenuBall);
    EXPECT_TRUE(Clicked());
    EXPECT_TRUE(options_->closeRequested);
    // With nothing seeded the defaults have the music off, so leaving for the menu must not start
    // it.
    EXPECT_FALSE(audio::Current().ModulePlaying());
}
