#pragma once
// CMainMenuScreen (id 1): the painted menu with six invisible buttons over its items. Entering
// it starts the menu music when sound and music are on and it is not playing yet; the music
// then plays on across the menu screens until a game starts, the player leaves for options
// with sound or music off, or exits. Exit names no successor, so with nothing below the menu
// the program ends.
#include "scene/Screen.h"
#include "scene/ScreenIds.h"

class CFilledRect;

class CMainMenuScreen : public CScreen {
public:
    static constexpr int32_t kId = screenid::kMainMenu;

    // Button commands.
    static constexpr int32_t kStartCommand = 0;
    static constexpr int32_t kScoresCommand = 101;
    static constexpr int32_t kHelpCommand = 102;
    static constexpr int32_t kOptionsCommand = 103;
    static constexpr int32_t kTournamentsCommand = 104;
    static constexpr int32_t kExitCommand = 106;

    // The painted menu: its items and buttons are in the picture, so without it the menu is a
    // black screen nobody can use.
    static constexpr int kPicture = 144;
    static constexpr const char16_t* kPictureType = u"JPEG";

    CMainMenuScreen() : CScreen(kId) {}

    void Create() override;
    void Destroy() override {}
    void Enter() override;
    void Leave() override {}
    void Update() override {}
    void OnTap(CVisual* element, int x, int y) override;
    // The arrows move a focus ring through the buttons (shown from the first arrow), Enter
    // presses the button in focus (Start until the player moves it), Esc moves it to Exit.
    void OnCommandKey(uint32_t key) override;

    // The buttons, held by the element list.
    CFilledRect* startButton = nullptr;
    CFilledRect* scoresButton = nullptr;
    CFilledRect* helpButton = nullptr;
    CFilledRect* optionsButton = nullptr;
    CFilledRect* tournamentsButton = nullptr;
    CFilledRect* exitButton = nullptr;
    // The focus ring: a gold line around the button in focus, dark outside it, held by the
    // element list. Hidden until the keyboard is used.
    CFilledRect* focusRing = nullptr;
    CFilledRect* focusShade = nullptr;
    int focusIndex = 0;  // into the buttons, top to bottom

private:
    CFilledRect* AddButton(int x, int y, int width, int height, int32_t command);
    CFilledRect* Button(int index) const;
    void ShowFocus(int index);
};
