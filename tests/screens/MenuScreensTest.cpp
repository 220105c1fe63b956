// The splash, the main menu and help, run in the process on the virtual clock with every screen
// of the program registered, and the sound service open on SDL's dummy driver. The click and
// the menu tune are long test sounds, so "still playing" means "was started".
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/gfx/Surface.h"
#include "scene/ResourceCache.h"
#include "scene/SceneFixture.h"
#include "app/AllScreens.h"
#include "screens/MainMenuScreen.h"
#include "screens/MenuShared.h"
#include "support/SoundFixtures.h"
#include "platform/audio/Audio.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "support/TempStore.h"
#include "ui/FilledRect.h"
#include "ui/ImageVisual.h"

using namespace soundtest;

namespace {
constexpr int kSplash = 0, kMenu = 1, kGame = 2, kHelp = 3, kScores = 4, kOptions = 5;
constexpr int kTournaments = 9, kResultEntry = 100;

struct Point {
    int x, y;
};
constexpr Point kStartButton{162, 70}, kScoresButton{162, 94}, kHelpButton{164, 117};
constexpr Point kOptionsButton{162, 144}, kTournamentsButton{163, 165}, kExitButton{161, 215};
constexpr Point kCornerMenu{28, 47}, kCornerStart{285, 47};

class MenuScreensTest : public SceneTest {
protected:
    MenuScreensTest()
    {
        resources_.AddEffect(124, SineWave(1000, 5000, 8000));
        resources_.AddModule(150, TinyModule("menu tune"));
        OpenSound();
        musicPlaying = false;
        RegisterAllScreens();
    }
    ~MenuScreensTest() override
    {
        ScreenRegistry::DestroyAll();
        CloseSound();
        musicPlaying = false;
        soundOn = musicOn = true;
    }

    // Runs the splash to its end; one frame more makes the menu current, the next enters it.
    void RunSplash()
    {
        Frame();
        ASSERT_EQ(Current(), kSplash);
        Frame();
        ASSERT_EQ(Current(), kMenu);
        Frame();
    }
    void Tap(Point p)
    {
        ScreenRegistry::QueueStylusDown(p.x, p.y);
        ScreenRegistry::QueueStylusUp(p.x, p.y);
    }
    // A tap, handled in one frame, and the frames that carry out the switch it asked for.
    void TapAndSettle(Point p)
    {
        Tap(p);
        for (int i = 0; i < 4; ++i) Frame();
    }
    int Current() const
    {
        CScreen* s = ScreenRegistry::Current();
        return s ? s->id : -1;
    }
    static bool ClickPlaying() { return audio::Current().EffectsPlaying() > 0; }
    static bool MusicPlaying() { return audio::Current().ModulePlaying(); }

    CAudioDriver driver_{"dummy"};
    CTempResources resources_;
    TempStore store_;
};

CImageVisual* FindImage(CScreen* screen, int z)
{
    for (int i = 0; i < screen->elements.Count(); ++i)
        if (screen->elements.At(i)->z == z) return dynamic_cast<CImageVisual*>(screen->elements.At(i));
    return nullptr;
}
}  // namespace

// Splash

TEST_F(MenuScreensTest, SplashFadesTheLogoInAndOutOnBlackThenHandsOverToTheMenu)
{
    const uint32_t start = Now();
    struct Sample {
        int at;
        uint32_t opacity;
        bool black;
    };
    std::vector<Sample> samples;
    app_.onPresent = [&](uint32_t now) {
        CScreen* splash = ScreenRegistry::FindById(kSplash);
        CImageVisual* logo = FindImage(splash, 105);
        const bool black = dynamic_cast<CFilledRect*>(splash->elements.At(0)) != nullptr &&
                           static_cast<CFilledRect*>(splash->elements.At(0))->opacity == 255;
        if (!logo) return;
        const bool opaque = !(logo->bltFlags & gfx::kBltOpacity);
        // The frame being presented was drawn one frame period ago.
        const int drawnAt = platform::TickDiff(now, start) - static_cast<int>(CFakeApp::kFrameMs);
        samples.push_back({drawnAt, opaque ? 255u : logo->bltFx.opacity, black});
    };

    Frame();  // the first frame runs the whole sequence
    app_.onPresent = nullptr;
    const int elapsed = platform::TickDiff(Now(), start);
    EXPECT_GE(elapsed, 3500);
    EXPECT_LT(elapsed, 3500 + 2 * static_cast<int>(CFakeApp::kFrameMs));

    ASSERT_FALSE(samples.empty());
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        EXPECT_TRUE(s.black);
        if (s.at < 1000) EXPECT_NEAR(s.opacity, s.at * 255 / 1000, 2);
        else if (s.at <= 2000) EXPECT_EQ(s.opacity, 255u);
        else if (s.at < 3000) EXPECT_NEAR(s.opacity, 255 - (s.at - 2000) * 255 / 1000, 2);
        else EXPECT_EQ(s.opacity, 0u);
    }
    EXPECT_GE(samples.back().at, 3400 - static_cast<int>(CFakeApp::kFrameMs));  // the black lasts into the last half second

    // The splash is empty again, every screen is built, and the menu is next.
    CScreen* splash = ScreenRegistry::FindById(kSplash);
    EXPECT_EQ(splash->elements.Count(), 0);
    EXPECT_EQ(splash->actions.Count(), 0);
    for (int id : {kHelp, kScores, kGame, kSplash, kMenu, kResultEntry, kOptions, kTournaments}) {
        ASSERT_NE(ScreenRegistry::FindById(id), nullptr) << id;
        EXPECT_TRUE(ScreenRegistry::FindById(id)->created) << id;
    }
    EXPECT_TRUE(splash->closeRequested);
    Frame();
    EXPECT_EQ(Current(), kMenu);
    EXPECT_EQ(ScreenRegistry::StackIds(), std::vector<int32_t>{kMenu});
}

TEST_F(MenuScreensTest, SplashLoadsTheSharedSoundsAndFontsAndTheSettings)
{
    Frame();
    EXPECT_EQ(menuMusic, LoadMusic(150, u"PTMOD"));
    EXPECT_EQ(clickEffect, LoadEffect(124, u"WAVE"));
    ASSERT_NE(labelFont, nullptr);
    EXPECT_EQ(labelFont, LoadFont(123, u"GIF"));
    EXPECT_EQ(GetVolume(), 127);  // 50 per cent, the first-run default
}

TEST_F(MenuScreensTest, TapsDuringTheSplashReachNothing)
{
    // Where the menu's exit and start buttons will be, early and in the last moments.
    const uint32_t start = Now();
    app_.onPresent = [&](uint32_t now) {
        const int at = platform::TickDiff(now, start);
        if (at == 1000 || at == 3480) Tap(kExitButton);
        if (at == 2500) Tap(kStartButton);
    };
    Frame();
    app_.onPresent = nullptr;
    EXPECT_EQ(ScreenRegistry::FindById(kSplash)->inputQueue.Count(), 0);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(Current(), kMenu);
    EXPECT_EQ(app_.quitRequests, 0);
}

// Main menu

TEST_F(MenuScreensTest, MenuButtonsLeadToTheirScreens)
{
    struct Case {
        Point at;
        int screen;
        std::vector<int32_t> stack;
        Point back;
    };
    // The game returns through its exit button, the tournament screen through its Menu button.
    constexpr Point kGameExit{191, 226};
    constexpr Point kTournamentMenu{25, 221};
    const Case cases[] = {
        {kStartButton, kGame, {kGame}, kGameExit},
        {kScoresButton, kScores, {kScores}, kCornerMenu},
        {kHelpButton, kHelp, {kHelp}, kCornerMenu},
        {kOptionsButton, kOptions, {kMenu, kOptions}, kCornerMenu},
        {kTournamentsButton, kTournaments, {kTournaments}, kTournamentMenu},
    };
    RunSplash();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        TapAndSettle(c.at);
        EXPECT_EQ(Current(), c.screen);
        EXPECT_EQ(ScreenRegistry::StackIds(), c.stack);
        TapAndSettle(c.back);
        EXPECT_EQ(Current(), kMenu);
        EXPECT_EQ(ScreenRegistry::StackIds(), std::vector<int32_t>{kMenu});
    }
    EXPECT_EQ(app_.quitRequests, 0);
}

TEST_F(MenuScreensTest, MenuButtonsHaveThePaintedItemsRectanglesAndCommands)
{
    RunSplash();
    auto* menu = static_cast<CMainMenuScreen*>(ScreenRegistry::Current());
    struct Case {
        CFilledRect* button;
        Rect rect;
        int command;
    };
    const Case cases[] = {
        {menu->startButton, {109, 59, 216, 81}, 0},
        {menu->scoresButton, {102, 83, 222, 105}, 101},
        {menu->helpButton, {142, 106, 186, 128}, 102},
        {menu->optionsButton, {128, 133, 197, 155}, 103},
        {menu->tournamentsButton, {110, 154, 217, 176}, 104},
        {menu->exitButton, {143, 204, 180, 226}, 106},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        ASSERT_NE(c.button, nullptr);
        Rect r;
        c.button->GetRect(r);
        EXPECT_EQ(r.left, c.rect.left);
        EXPECT_EQ(r.top, c.rect.top);
        EXPECT_EQ(r.right, c.rect.right);
        EXPECT_EQ(r.bottom, c.rect.bottom);
        EXPECT_EQ(c.button->command, c.command);
        EXPECT_EQ(c.button->z, 1000);
        EXPECT_EQ(c.button->opacity, 0u);
        EXPECT_TRUE(c.button->visible && c.button->enabled);
    }
}

TEST_F(MenuScreensTest, ExitStopsTheMusicAndEndsTheProgram)
{
    RunSplash();
    ASSERT_TRUE(MusicPlaying());
    Tap(kExitButton);
    Frame();
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FALSE(musicPlaying);
    Frame();
    EXPECT_EQ(ScreenRegistry::Current(), nullptr);
    EXPECT_EQ(app_.quitRequests, 1);
}

TEST_F(MenuScreensTest, MusicRuleOfTheMenuScreens)
{
    struct Case {
        const char* name;
        bool sound, music;
        std::vector<Point> taps;
        bool musicAtMenu;  // after entering the menu
        bool clicked;
        bool musicAfter;
    };
    const Case cases[] = {
        {"plays on into help and back", true, true, {kHelpButton, kCornerMenu}, true, true, true},
        {"plays on into options", true, true, {kOptionsButton}, true, true, true},
        {"plays on into the hall of fame", true, true, {kScoresButton}, true, true, true},
        {"stops for a game", true, true, {kStartButton}, true, true, false},
        {"stops for a game from help", true, true, {kHelpButton, kCornerStart}, true, true, false},
        {"starts again back from a game", true, true, {kStartButton, {191, 226}}, true, true, true},
        {"sound off: no music, no click", false, true, {kHelpButton}, false, false, false},
        {"music off: clicks only", true, false, {kOptionsButton}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenRegistry::DestroyAll();
        ScreenRegistry::Reset();
        StopAllEffects();
        StopMusic();
        musicPlaying = false;
        RegisterAllScreens();
        Frame();  // the splash, which loads the stored settings
        soundOn = c.sound;
        musicOn = c.music;
        Frame();
        Frame();
        ASSERT_EQ(Current(), kMenu);
        EXPECT_EQ(MusicPlaying(), c.musicAtMenu);
        EXPECT_EQ(musicPlaying, c.musicAtMenu);
        for (Point p : c.taps) TapAndSettle(p);
        EXPECT_EQ(ClickPlaying(), c.clicked);
        EXPECT_EQ(MusicPlaying(), c.musicAfter);
        // The game starts a tune of its own (missing from this test's resources, so unheard).
        EXPECT_EQ(musicPlaying, c.musicAfter || (Current() == kGame && c.sound && c.music));
    }
}

TEST_F(MenuScreensTest, HallOfFameReachedWithoutMusicStopsItsOwnTuneForAGame)
{
    // As after a game: the menu music is off and its flag clear when the table is entered, so
    // the table starts the tune without setting the flag. Start must still stop it, or the one
    // music player would stay busy and the game could not start its own music.
    RunSplash();
    StopMusic();
    musicPlaying = false;
    TapAndSettle(kScoresButton);
    ASSERT_EQ(Current(), kScores);
    ASSERT_TRUE(MusicPlaying());
    ASSERT_FALSE(musicPlaying);
    TapAndSettle(kCornerStart);
    EXPECT_FALSE(MusicPlaying() && !musicPlaying) << "a tune nobody knows about plays on";
}

TEST_F(MenuScreensTest, LeavingForOptionsWithMusicSwitchedOffStopsTheTuneStillPlaying)
{
    RunSplash();
    ASSERT_TRUE(MusicPlaying());
    musicOn = false;  // as the options screen leaves it
    TapAndSettle(kOptionsButton);
    EXPECT_EQ(Current(), kOptions);
    EXPECT_FALSE(MusicPlaying());
    EXPECT_FALSE(musicPlaying);
}

// Help

TEST_F(MenuScreensTest, HelpTextIsDrawnColourKeyedOverTheBackground)
{
    const std::filesystem::path source = QUILLO_SOURCE_RESOURCES;
    std::filesystem::create_directories(resources_.Dir() + "/pictures");
    for (const char* file : {"145.jpg", "120.jpg", "167.gif"})
        std::filesystem::copy_file(source / "pictures" / file, resources_.Dir() + "/pictures/" + file);
    RunSplash();
    TapAndSettle(kHelpButton);
    ASSERT_EQ(Current(), kHelp);

    CSurface* background = LoadSurface(145, u"JPEG");
    CSurface* text = LoadSurface(167, u"GIF");
    ASSERT_EQ(text->GetHeight(), 150);
    Colour key = 0;
    text->GetPixel(0, 0, key);
    CSurface* shown = app_.BackBuffer();
    int keyed = 0, drawn = 0;
    for (int y = 0; y < 150; ++y) {
        for (int x = 0; x < 320; ++x) {
            Colour t = 0, b = 0, s = 0;
            text->GetPixel(x, y, t);
            background->GetPixel(x, y + 90, b);
            shown->GetPixel(x, y + 90, s);
            if (t == key) {
                keyed += s == b;
                ASSERT_EQ(s, b) << x << "," << y;
            } else {
                drawn += s == t;
                ASSERT_EQ(s, t) << x << "," << y;
            }
        }
    }
    EXPECT_GT(keyed, 0);
    EXPECT_GT(drawn, 0);
}
