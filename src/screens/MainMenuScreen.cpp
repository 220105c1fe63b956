#include "screens/MainMenuScreen.h"

#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"

namespace {
constexpr int32_t kGameId = 2;
constexpr int32_t kHelpId = 3;
constexpr int32_t kScoreTableId = 4;
constexpr int32_t kOptionsId = 5;
constexpr int32_t kTournamentsId = 9;
constexpr int kButtonLayer = 1000;

void StopMenuMusic()
{
    StopMusic();
    musicPlaying = false;
}
}  // namespace

void CMainMenuScreen::Create()
{
    AddImageFromResource(144, u"JPEG", 0, 0, 1, 0, 0, -1, -1, false);
    startButton = AddButton(109, 59, 107, 22, kStart);
    scoresButton = AddButton(102, 83, 120, 22, kScores);
    helpButton = AddButton(142, 106, 44, 22, kHelp);
    optionsButton = AddButton(128, 133, 69, 22, kOptions);
    tournamentsButton = AddButton(110, 154, 107, 22, kTournaments);
    exitButton = AddButton(143, 204, 37, 22, kExit);
}

CFilledRect* CMainMenuScreen::AddButton(int x, int y, int width, int height, int32_t command)
{
    // Invisible tap area over the item painted in the background.
    auto* button = new CFilledRect(x, y, kButtonLayer, width, height, 0, true, true);
    button->command = command;
    AddElement(button);
    return button;
}

void CMainMenuScreen::Enter()
{
    if (!musicPlaying && soundOn && musicOn) {
        PlayMusic(menuMusic, true);
        musicPlaying = true;
    }
}

void CMainMenuScreen::OnTap(CVisual* element, int /*x*/, int /*y*/)
{
    const int32_t command = element->command;
    switch (command) {
    case kStart:
    case kScores:
    case kHelp:
    case kOptions:
    case kTournaments:
    case kExit:
        break;
    default:
        return;
    }
    PlayClick();
    closeRequested = true;

    switch (command) {
    case kStart:
        if (musicPlaying) StopMenuMusic();
        ScreenRegistry::SwitchTo(kGameId);
        break;
    case kScores:
        ScreenRegistry::SwitchTo(kScoreTableId);
        break;
    case kHelp:
        ScreenRegistry::SwitchTo(kHelpId);
        break;
    case kOptions:
        if (!(soundOn && musicOn)) StopMenuMusic();
        // Options opens on top of the menu, which stays entered beneath it.
        ScreenRegistry::Push(kOptionsId);
        break;
    case kTournaments:
        ScreenRegistry::SwitchTo(kTournamentsId);
        break;
    case kExit:
        if (musicPlaying) {
            if (menuMusic) StopMusic();
            musicPlaying = false;
        }
        break;
    }
}
