#include "screens/MainMenuScreen.h"

#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"

namespace {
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
    startButton = AddButton(109, 59, 107, 22, kStartCommand);
    scoresButton = AddButton(102, 83, 120, 22, kScoresCommand);
    helpButton = AddButton(142, 106, 44, 22, kHelpCommand);
    optionsButton = AddButton(128, 133, 69, 22, kOptionsCommand);
    tournamentsButton = AddButton(110, 154, 107, 22, kTournamentsCommand);
    exitButton = AddButton(143, 204, 37, 22, kExitCommand);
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
    case kStartCommand:
    case kScoresCommand:
    case kHelpCommand:
    case kOptionsCommand:
    case kTournamentsCommand:
    case kExitCommand:
        break;
    default:
        return;
    }
    PlayClick();
    closeRequested = true;

    switch (command) {
    case kStartCommand:
        if (musicPlaying) StopMenuMusic();
        ScreenRegistry::SwitchTo(screenid::kGame);
        break;
    case kScoresCommand:
        ScreenRegistry::SwitchTo(screenid::kScoreTable);
        break;
    case kHelpCommand:
        ScreenRegistry::SwitchTo(screenid::kHelp);
        break;
    case kOptionsCommand:
        if (!(soundOn && musicOn)) StopMenuMusic();
        // Options opens on top of the menu, which stays entered beneath it.
        ScreenRegistry::Push(screenid::kOptions);
        break;
    case kTournamentsCommand:
        ScreenRegistry::SwitchTo(screenid::kTournaments);
        break;
    case kExitCommand:
        if (musicPlaying) {
            if (menuMusic) StopMusic();
            musicPlaying = false;
        }
        break;
    }
}
