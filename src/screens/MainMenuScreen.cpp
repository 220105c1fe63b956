/*
 * Lays tap rectangles over a painted menu and drives them by pen or keyboard. Create builds the
 * rectangles and a hidden two-part focus frame, and the key handler moves that frame or sends the
 * focused button's command on as a tap. OnTap then asks the registry for the next screen. The
 * musicPlaying flag is shared with the other menu screens, so whoever starts or stops the music
 * must keep it in step.
 */
#include "screens/MainMenuScreen.h"

#include "platform/presenter/KeyCode.h"
#include "scene/ScreenRegistry.h"
#include "screens/MenuShared.h"
#include "sound/SoundService.h"
#include "sound/SoundState.h"
#include "ui/FilledRect.h"

namespace {
constexpr int kButtonLayer = 1000;
constexpr int kButtonCount = 6;
// Must stay the position of exitButton in the array in Button().
constexpr int kExitIndex = 5;
// Under the buttons, so the ring never takes a tap.
constexpr int kRingLayer = 999;
constexpr Colour kRingColour = 0x43C8F7;   // the captions' gold
constexpr Colour kShadeColour = 0x221014;  // the text shadow

void StopMenuMusic()
{
    StopMusic();
    musicPlaying = false;
}
}  // namespace

void CMainMenuScreen::Create()
{
    AddImageFromResource(kPicture, kPictureType, 0, 0, 1, 0, 0, -1, -1, false);
    startButton = AddButton(109, 59, 107, 22, kStartCommand);
    scoresButton = AddButton(102, 83, 120, 22, kScoresCommand);
    helpButton = AddButton(142, 106, 44, 22, kHelpCommand);
    optionsButton = AddButton(128, 133, 69, 22, kOptionsCommand);
    tournamentsButton = AddButton(110, 154, 107, 22, kTournamentsCommand);
    exitButton = AddButton(143, 204, 37, 22, kExitCommand);
    focusShade = new CFilledRect(0, 0, kRingLayer, 0, 0, 0, false, false);
    focusShade->SetBorder(true, kShadeColour);
    AddElement(focusShade);
    focusRing = new CFilledRect(0, 0, kRingLayer, 0, 0, 0, false, false);
    focusRing->SetBorder(true, kRingColour);
    AddElement(focusRing);
}

CFilledRect* CMainMenuScreen::Button(int index) const
{
    // This order defines focusIndex and follows the buttons' y positions, 59 down to 204. The
    // index is not checked, so callers keep it within 0..5.
    CFilledRect* const buttons[kButtonCount] = {startButton,   scoresButton,      helpButton,
                                                optionsButton, tournamentsButton, exitButton};
    return buttons[index];
}

void CMainMenuScreen::ShowFocus(int index)
{
    focusIndex = index;
    const CFilledRect* button = Button(index);
    // The ring lies one pixel outside the button and the shade two. For Start at (109, 59), size
    // 107 x 22, the ring is at (108, 58), size 109 x 24, and the shade at (107, 57), size 111 x
    // 26.
    focusRing->x = button->x - 1;
    focusRing->y = button->y - 1;
    focusRing->width = button->width + 2;
    focusRing->height = button->height + 2;
    focusShade->x = button->x - 2;
    focusShade->y = button->y - 2;
    focusShade->width = button->width + 4;
    focusShade->height = button->height + 4;
    focusRing->visible = true;
    focusShade->visible = true;
}

void CMainMenuScreen::OnCommandKey(uint32_t key)
{
    switch (key) {
    case key::kUp:
    case key::kLeft:
        // Adding kButtonCount before the remainder keeps the index from going negative: from 0 it
        // gives (0 + 6 - 1) % 6 = 5, so Up on Start wraps to Exit. While the ring is hidden, the
        // first arrow only reveals it where it stands.
        ShowFocus(focusRing->visible ? (focusIndex + kButtonCount - 1) % kButtonCount : focusIndex);
        break;
    case key::kDown:
    case key::kRight:
        ShowFocus(focusRing->visible ? (focusIndex + 1) % kButtonCount : focusIndex);
        break;
    case key::kEscape: ShowFocus(kExitIndex); break;
    case key::kReturn: TapCommand(Button(focusIndex)->command); break;
    default: break;
    }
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
    focusIndex = 0;
    // Both rectangles are made together in Create, so testing one covers both.
    if (focusRing) focusRing->visible = focusShade->visible = false;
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
    // For Exit this flag alone does the work: with no pending id, the registry pops the menu and
    // ends the program if the stack is then empty. For Options the flag stays set on the menu
    // underneath. When Options' Menu button pushes the menu a second time, the next frame step
    // finds the flag and pops that extra entry.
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
        // Options reads its settings afresh, so music that is not allowed now is silenced before
        // it opens.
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
